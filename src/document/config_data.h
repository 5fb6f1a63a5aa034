// The answer record: what an interview learns, and what the layouts render.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "document/record_list.h"

/// One extra label of the controller's namespace, in the order the operator entered it.
struct NamespaceLabel {
  /// The label's key; non-empty when an interview fills it.
  std::string Key;
  /// The label's value; non-empty when an interview fills it.
  std::string Value;
};

/// One pod toleration, in the order the operator entered it.
struct Toleration {
  /// The taint key it tolerates.
  std::string Key;
  /// "Exists" or "Equal" (compared case-sensitively by the interview).
  std::string Operator;
  /// The taint value it tolerates.
  std::string Value;
  /// "NoSchedule", "PreferNoSchedule" or "NoExecute".
  std::string Effect;
};

template <>
struct RecordFields<NamespaceLabel> {
  static constexpr std::array fields = {&NamespaceLabel::Key, &NamespaceLabel::Value};
};

template <>
struct RecordFields<Toleration> {
  static constexpr std::array fields = {&Toleration::Key, &Toleration::Operator, &Toleration::Value,
                                        &Toleration::Effect};
};

/// Every answer of every platform's interview, the defaults the interviews set without asking and
/// the directory the writer records. A value-initialised record (`ConfigData data;` or
/// `ConfigData{}`) has every string and list empty, every flag false and every number 0.
struct ConfigData {
  /// High-availability controller.
  bool HA = false;
  /// Controller size: "S", "M" or "L".
  std::string Size;
  /// An external database is used.
  bool ExternalDatabseEnabled = false;
  /// External database host (EKS: RDS host name or IPv4 address; GKE: private IPv4 address).
  std::string DatabaseEndpoint;
  /// External DNS (Route53) is configured.
  bool DNSEnabled = false;
  /// IAM role ARN for DNS.
  std::string DNSRoleArn;
  /// DNS hosted zone ID.
  std::string HostedZoneID;
  /// Amazon Managed Prometheus is used.
  bool AMPEnabled = false;
  /// AMP ingest role ARN.
  std::string IngestRoleArn;
  /// AMP query role ARN.
  std::string QueryRoleArn;
  /// AMP region.
  std::string AMPRegion;
  /// AMP workspace ID.
  std::string AMPWorkSpaceID;
  /// Controller backup and restore is configured.
  bool BackupRestoreEnabled = false;
  /// Restore from a previous backup.
  bool Restore = false;
  /// Backup bucket name.
  std::string BucketName;
  /// Name of the backup to restore.
  std::string RestoreFolderName;
  /// Backup bucket region.
  std::string Region;
  /// Backup identity (EKS: IAM role ARN; GKE: service account).
  std::string BackupRoleARN;
  /// Extra namespace labels were requested; the document follows `NamespaceLabels` alone.
  bool NamespaceLabelsEnabled = false;
  /// Extra namespace labels, in the order entered.
  RecordList<NamespaceLabel> NamespaceLabels;
  /// Pod tolerations are configured.
  bool PodTolerationsEnabled = false;
  /// Pod tolerations, in the order entered; rendered only when `PodTolerationsEnabled`.
  RecordList<Toleration> Tolerations;
  /// A custom image registry was requested.
  bool CustomRegistryEnabled = false;
  /// "ecr", "jfrog" or empty.
  std::string RegistryType;
  /// Registry sub-path; carried, never asked nor rendered.
  std::string RegistrySubPath;
  /// ECR IRSA role ARN.
  std::string ECRroleArn;
  /// ECR region.
  std::string ECRRegion;
  /// ECR registry host.
  std::string ECREndpoint;
  /// JFrog user name.
  std::string JfrogUserName;
  /// JFrog password, standard base64 of what was typed.
  std::string JfrogUserPassword;
  /// JFrog endpoint.
  std::string JfrogEndpoint;
  /// JFrog insecure access; carried, never asked nor rendered.
  bool JfrogInsecure = false;
  /// The controller's fully qualified domain name.
  std::string StarDomain;
  /// The installer generates self-signed certificates.
  bool GenerateSelfSignedCerts = false;
  /// The operator's certificate: base64 text of a PEM certificate, as entered.
  std::string ConsoleCertificate;
  /// The operator's private key: base64 text of a PEM key, as entered.
  std::string ConsoleKey;
  /// Time-series database backup is configured.
  bool TsdbBackupEnabled = false;
  /// Storage account key for the TSDB backup (set by GKE only).
  std::string GkeStorageAccountKey;
  /// TSDB backup bucket name.
  std::string TsdbBackupBucket;
  /// TSDB backup bucket region.
  std::string TsdbBackupBucketRegion;
  /// TSDB backup role ARN.
  std::string TsdbBackupRoleARN;
  /// An external load balancer terminates TLS.
  bool ExternalLB = false;
  /// Load-balancer controller IAM role ARN.
  std::string LBControllerRoleARN;
  /// Load-balancer subnet IDs, joined by single blanks.
  std::string LBSubnetIDS;
  /// ACM certificate ARN.
  std::string ACMArn;
  /// EKS cluster name.
  std::string ClusterName;
  /// Use the instance role; carried, never asked nor rendered.
  bool UseInstanceRole = false;
  /// An IRSA identity provisions clusters.
  bool IrsaRoleEnabled = false;
  /// IRSA identity (EKS: IAM role ARN; GKE: service account).
  std::string IrsaRoleArn;
  /// Absolute directory of the written document; set by the writer just before rendering.
  std::string ArchiveDirectory;
  /// AWS account ID; carried, never asked nor rendered.
  std::string AWSAccountID;
  /// Minimum replica count; carried, never asked nor rendered.
  int64_t MinReplicaCount = 0;
  /// The EAAS service is configured.
  bool EAASEnabled = false;
  /// Bucket for EAAS activity logs.
  std::string EAASBucketName;
  /// EAAS bucket region.
  std::string EAASBucketRegion;
  /// EAAS role ARN.
  std::string EAASRoleARN;
  /// EFS IAM role ARN.
  std::string EFSRoleARN;
  /// EFS file system ID.
  std::string EFSFilesystemID;
  /// Karpenter is configured.
  bool KarepnterEnabled = false;
  /// Karpenter IAM role ARN.
  std::string KarepnterRoleARN;
  /// EKS cluster API endpoint URL.
  std::string ClusterEndpoint;
  /// Karpenter on Fargate; carried, never asked nor rendered.
  bool KarpenterFargateEnabled = false;
  /// AWS OpenSearch is configured.
  bool OpensearchEnabled = false;
  /// OpenSearch domain endpoint.
  std::string OpensearchEndpoint;
  /// OpenSearch user name.
  std::string OpensearchUserName;
  /// OpenSearch password, standard base64 of what was typed.
  std::string OpensearchUserPassword;
  /// OpenSearch region.
  std::string OpensearchRegion;
  /// Kinesis Firehose; carried, never asked nor rendered.
  bool KinesisFirehosEnabled = false;
  /// Firehose delivery stream; carried, never asked nor rendered.
  std::string KinesisFirehoseName;
  /// Firehose role ARN; carried, never asked nor rendered.
  std::string KinesisFirehoseRoleARN;
  /// Controller-logs delivery stream; carried, never asked nor rendered.
  std::string KinesisLogsName;
  /// Controller-logs stream role ARN; carried, never asked nor rendered.
  std::string KinesisLogsRoleARN;
  /// The ops console super-user's name (an e-mail address when asked).
  std::string SuperUserName;
  /// The super-user's password, standard base64 encoded once.
  std::string SuperUserPassword;
  /// Proxy; carried, never asked nor rendered.
  bool ProxyEnabled = false;
  /// Proxy host; carried, never asked nor rendered.
  std::string ProxyHostAddress;
  /// Proxy IP; carried, never asked nor rendered.
  std::string ProxyIPAddress;
  /// Proxy port; carried, never asked nor rendered.
  std::string ProxyPort;
  /// Proxy exclusions; carried, never asked nor rendered.
  std::string NoProxy;
  /// The operator chose the advanced questions.
  bool advancedConfigEnabled = false;
  /// The operator has certificates for the FQDN.
  bool CertsEnable = false;
  /// The certificates are held in AWS ACM.
  bool Certificates = false;
  /// Filestore NFS server IPv4 address.
  std::string NFSServerAddress;
  /// The operator chose the further advanced questions.
  bool MoreadvancedConfigEnabled = false;
};
