// The questions' keys: the one table the interviews ask by, the answers file and its template are
// written in, and the manual page's key table is generated from. A key names what its question
// asks, lower-case words joined by hyphens; the same question has the same key on every platform.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "answers/answers_file.h"
#include "prompts/answer_forms.h"

/// Every key, one constant each, so that the interviews and the tests name a question the same
/// way.
namespace keys {
inline constexpr std::string_view kFQDN = "fqdn";
inline constexpr std::string_view kSuperUserName = "super-user-name";
inline constexpr std::string_view kSuperUserPassword = "super-user-password";
inline constexpr std::string_view kEFSFileSystemID = "efs-filesystem-id";
inline constexpr std::string_view kEFSRoleARN = "efs-role-arn";
inline constexpr std::string_view kEKSClusterName = "eks-cluster-name";
inline constexpr std::string_view kLoadBalancerRoleARN = "load-balancer-role-arn";
inline constexpr std::string_view kLoadBalancerSubnetIDs = "load-balancer-subnet-ids";
inline constexpr std::string_view kNFSServerAddress = "nfs-server-address";
inline constexpr std::string_view kAdvancedConfiguration = "advanced-configuration";
inline constexpr std::string_view kHighAvailability = "high-availability";
inline constexpr std::string_view kControllerSize = "controller-size";
inline constexpr std::string_view kCustomRegistry = "custom-registry";
inline constexpr std::string_view kRegistryType = "registry-type";
inline constexpr std::string_view kECREndpoint = "ecr-endpoint";
inline constexpr std::string_view kECRRoleARN = "ecr-role-arn";
inline constexpr std::string_view kECRRegion = "ecr-region";
inline constexpr std::string_view kJfrogEndpoint = "jfrog-endpoint";
inline constexpr std::string_view kJfrogUserName = "jfrog-user-name";
inline constexpr std::string_view kJfrogPassword = "jfrog-password";
inline constexpr std::string_view kExternalDatabase = "external-database";
inline constexpr std::string_view kDatabaseEndpoint = "database-endpoint";
inline constexpr std::string_view kDatabaseIPAddress = "database-ip-address";
inline constexpr std::string_view kGenerateSelfSignedCertificates =
    "generate-self-signed-certificates";
inline constexpr std::string_view kSSLCertificates = "ssl-certificates";
inline constexpr std::string_view kAWSACM = "aws-acm";
inline constexpr std::string_view kACMARN = "acm-arn";
inline constexpr std::string_view kCertificate = "certificate";
inline constexpr std::string_view kPrivateKey = "private-key";
inline constexpr std::string_view kOpenSearch = "opensearch";
inline constexpr std::string_view kOpenSearchEndpoint = "opensearch-endpoint";
inline constexpr std::string_view kOpenSearchUserName = "opensearch-user-name";
inline constexpr std::string_view kOpenSearchPassword = "opensearch-password";
inline constexpr std::string_view kOpenSearchRegion = "opensearch-region";
inline constexpr std::string_view kExternalDNS = "external-dns";
inline constexpr std::string_view kDNSRoleARN = "dns-role-arn";
inline constexpr std::string_view kHostedZoneID = "hosted-zone-id";
inline constexpr std::string_view kKarpenter = "karpenter";
inline constexpr std::string_view kKarpenterRoleARN = "karpenter-role-arn";
inline constexpr std::string_view kEKSClusterEndpoint = "eks-cluster-endpoint";
inline constexpr std::string_view kIRSA = "irsa";
inline constexpr std::string_view kIRSARoleARN = "irsa-role-arn";
inline constexpr std::string_view kIRSAServiceAccount = "irsa-service-account";
inline constexpr std::string_view kMoreAdvancedConfiguration = "more-advanced-configuration";
inline constexpr std::string_view kBackupRestore = "backup-restore";
inline constexpr std::string_view kRestore = "restore";
inline constexpr std::string_view kRestoreBackupName = "restore-backup-name";
inline constexpr std::string_view kBackupBucket = "backup-bucket";
inline constexpr std::string_view kBackupRegion = "backup-region";
inline constexpr std::string_view kBackupRoleARN = "backup-role-arn";
inline constexpr std::string_view kBackupServiceAccount = "backup-service-account";
inline constexpr std::string_view kTSDBBackup = "tsdb-backup";
inline constexpr std::string_view kStorageAccountKey = "storage-account-key";
inline constexpr std::string_view kTSDBBackupBucket = "tsdb-backup-bucket";
inline constexpr std::string_view kTSDBBackupRegion = "tsdb-backup-region";
inline constexpr std::string_view kTSDBBackupRoleARN = "tsdb-backup-role-arn";
inline constexpr std::string_view kEnableNamespaceLabels = "enable-namespace-labels";
inline constexpr std::string_view kNamespaceLabels = "namespace-labels";
inline constexpr std::string_view kEnablePodTolerations = "enable-pod-tolerations";
inline constexpr std::string_view kPodTolerations = "pod-tolerations";
inline constexpr std::string_view kEAAS = "eaas";
inline constexpr std::string_view kEAASBucket = "eaas-bucket";
inline constexpr std::string_view kEAASBucketRegion = "eaas-bucket-region";
inline constexpr std::string_view kEAASRoleARN = "eaas-role-arn";
inline constexpr std::string_view kAMP = "amp";
inline constexpr std::string_view kAMPWorkspaceID = "amp-workspace-id";
inline constexpr std::string_view kAMPIngestRoleARN = "amp-ingest-role-arn";
inline constexpr std::string_view kAMPQueryRoleARN = "amp-query-role-arn";
inline constexpr std::string_view kAMPRegion = "amp-region";
}  // namespace keys

/// How a question's answer is read, and so what an answers file may give for it.
enum class AnswerShape {
  /// One word (the one-word read): a value with white space in it is a problem.
  kWord,
  /// yes or no, one word; saved as yes or no.
  kYesNo,
  /// One line (the one-line read): a value with a line feed in it is a problem.
  kLine,
  /// A counted list: a sequence of mappings, one per item, with a key per field.
  kList,
};

/// How a question's answer is guarded.
enum class Secrecy {
  /// Shown, saved, written as plain text anywhere.
  kNone,
  /// The certificate: shown as "(from the answers file)" and never saved; may come as
  /// `{file: ...}` or `{env: ...}`.
  kHidden,
  /// A password or a key: as kHidden, and refused as a plain value in a file others can read.
  kSecret,
};

/// One question's row.
struct Question {
  /// Its key.
  std::string_view key;
  /// How its answer is read.
  AnswerShape shape = AnswerShape::kWord;
  /// How its answer is guarded.
  Secrecy secrecy = Secrecy::kNone;
  /// How `{file: ...}`/`{env: ...}` content becomes the answer, for kHidden and kSecret.
  SecretShape secretShape = SecretShape::kText;
  /// The rule an answer must meet, for the template's comment.
  std::string_view rule;
  /// The answer form whose example the template shows, if any.
  std::optional<AnswerFormID> form;
  /// When the question is asked, for the template's comment ("`custom-registry` is yes"); empty
  /// for a question every run asks.
  std::string_view askedWhen;
  /// kList: the fields of an item, in the order they are asked.
  std::vector<std::string_view> fields;
};

/// Every question, in no particular order (each interview asks its own in its own order).
const std::vector<Question>& questions();

/// The row of `key`; null when no question has it.
const Question* findQuestion(std::string_view key);

/// The row of `key`, which must exist (throws std::logic_error otherwise: a key used in code
/// without its row).
const Question& question(std::string_view key);
