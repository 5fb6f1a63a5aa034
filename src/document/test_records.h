// Records shared by the document tests: what an interview gives when the operator declines the
// advanced questions, and one with every block switched on.
#pragma once

#include <string>

#include "document/config_data.h"
#include "settings/settings.h"

/// The record of an interview whose advanced questions were declined (air-gapped: HA off).
inline ConfigData minimalRecord(bool ha = true) {
  ConfigData data;
  data.HA = ha;
  data.Size = "S";
  data.GenerateSelfSignedCerts = true;
  data.StarDomain = "ctl.example.com";
  data.SuperUserName = "admin@example.com";
  data.SuperUserPassword = "czNjcmV0LVBhc3M=";
  data.ArchiveDirectory = "/home/op";
  return data;
}

/// A record with every field a layout reads filled, two labels and two tolerations.
inline ConfigData fullRecord() {
  const std::string role = "arn:aws:iam::123456789012:role/";
  ConfigData data;
  data.HA = true;
  data.Size = "L";
  data.ExternalDatabseEnabled = true;
  data.DatabaseEndpoint = "db.internal.example.com";
  data.DNSEnabled = true;
  data.DNSRoleArn = role + "dns";
  data.HostedZoneID = "Z0123456789ABC";
  data.AMPEnabled = true;
  data.IngestRoleArn = role + "amp-ingest";
  data.QueryRoleArn = role + "amp-query";
  data.AMPRegion = "us-east-1";
  data.AMPWorkSpaceID = "ws-1a2b3c4d";
  data.BackupRestoreEnabled = true;
  data.Restore = true;
  data.BucketName = "ctl-backups";
  data.RestoreFolderName = "backup-2024";
  data.Region = "us-east-1";
  data.BackupRoleARN = role + "backup";
  data.NamespaceLabelsEnabled = true;
  data.NamespaceLabels = {{"team", "blue"}, {"tier", "gold"}};
  data.PodTolerationsEnabled = true;
  data.Tolerations = {{"dedicated", "Equal", "ctl", "NoSchedule"},
                      {"spot", "Exists", "true", "PreferNoSchedule"}};
  data.CustomRegistryEnabled = true;
  data.RegistryType = "ecr";
  data.ECRroleArn = role + "ecr";
  data.ECRRegion = "us-east-1";
  data.ECREndpoint = "123456789012.dkr.ecr.us-east-1." + std::string(settings::awsServiceDomain);
  data.JfrogUserName = "jf-user";
  data.JfrogUserPassword = "amZwYXNz";
  data.JfrogEndpoint = "jfrog.example.com";
  data.StarDomain = "ctl.example.com";
  data.ConsoleCertificate = "LS0tLS1CRUdJTiBDRVJUSUZJQ0FURS0tLS0t";
  data.ConsoleKey = "LS0tLS1CRUdJTiBQUklWQVRFIEtFWS0tLS0t";
  data.TsdbBackupEnabled = true;
  data.GkeStorageAccountKey = "gsa-key";
  data.TsdbBackupBucket = "tsdb-backups";
  data.TsdbBackupBucketRegion = "us-west-2";
  data.TsdbBackupRoleARN = role + "tsdb";
  data.ExternalLB = true;
  data.LBControllerRoleARN = role + "lb";
  data.LBSubnetIDS = "subnet-0a1 subnet-0b2";
  data.ACMArn = "arn:aws:acm:us-east-1:123456789012:certificate/abcd";
  data.ClusterName = "ctl-cluster";
  data.IrsaRoleEnabled = true;
  data.IrsaRoleArn = role + "irsa";
  data.ArchiveDirectory = "/srv/cfg";
  data.EAASEnabled = true;
  data.EAASBucketName = "eaas-logs";
  data.EAASBucketRegion = "us-east-2";
  data.EAASRoleARN = role + "eaas";
  data.EFSRoleARN = role + "efs";
  data.EFSFilesystemID = "fs-0123abcd";
  data.KarepnterEnabled = true;
  data.KarepnterRoleARN = role + "karpenter";
  data.ClusterEndpoint =
      "https://ABCDEF.gr7.us-east-1.eks." + std::string(settings::awsServiceDomain);
  data.OpensearchEnabled = true;
  data.OpensearchEndpoint = "search-logs.us-east-1.es." + std::string(settings::awsServiceDomain);
  data.OpensearchUserName = "os-user";
  data.OpensearchUserPassword = "b3NwYXNz";
  data.OpensearchRegion = "us-east-1";
  data.SuperUserName = "ops@example.com";
  data.SuperUserPassword = "czNjcmV0LVBhc3M=";
  data.advancedConfigEnabled = true;
  data.CertsEnable = true;
  data.NFSServerAddress = "10.0.0.5";
  data.MoreadvancedConfigEnabled = true;
  return data;
}
