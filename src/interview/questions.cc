/*
 * Builds the single table of question rows once and looks rows up by key. Small helpers fill the
 * common row shapes: yes/no, one word, a checked answer form, an IAM role ARN, a service account
 * and a password. Each table entry then states only its key, its rule text and its askedWhen
 * condition, and any field left out keeps the default the Question struct declares. questions()
 * builds the vector on its first call and returns the same static object afterwards, so pointers
 * and references from findQuestion and question stay valid for the rest of the program. Lookup is
 * a linear scan in table order, and question() turns a missing key into std::logic_error.
 */
#include "interview/questions.h"

#include <stdexcept>
#include <string>

namespace {

// The rule text shared by every yes/no row, shown in the template's comment.
constexpr std::string_view kYesNoRule = "yes or no (also y or n, in any case)";
// The default rule for word(); rows that accept a narrower set, such as controller-size or
// registry-type, pass their own rule.
constexpr std::string_view kWordRule = "one word, not empty";
// The askedWhen condition of every question inside the advanced block, including the
// more-advanced-configuration gate itself.
constexpr std::string_view kAdvanced = "`advanced-configuration` is yes";
// The condition of the second-level gates: backup-restore, tsdb-backup, namespace labels, pod
// tolerations, eaas and amp.
constexpr std::string_view kMoreAdvanced = "`more-advanced-configuration` is yes";

// Leaving askedWhen empty marks a question that every run asks; advanced-configuration is the only
// yes/no row built that way.
Question yesNo(std::string_view key, std::string_view askedWhen = {}) {
  return {.key = key, .shape = AnswerShape::kYesNo, .rule = kYesNoRule, .askedWhen = askedWhen};
}

// Relies on the struct defaults: kWord shape, no secrecy and no form. The rule parameter comes
// last, so most call sites give only a key and a condition.
Question word(std::string_view key, std::string_view askedWhen = {},
              std::string_view rule = kWordRule) {
  return {.key = key, .rule = rule, .askedWhen = askedWhen};
}

// Unlike word(), this takes the rule before askedWhen, so call sites must pass them in that order.
// The shape stays kWord, and the form id selects the example the template shows.
Question form(std::string_view key, AnswerFormID id, std::string_view rule,
              std::string_view askedWhen = {}) {
  return {.key = key, .rule = rule, .form = id, .askedWhen = askedWhen};
}

// Used for every IAM role ARN row; some, such as efs-role-arn, have no condition, and others, such
// as ecr-role-arn, depend on a gate.
Question roleARN(std::string_view key, std::string_view askedWhen = {}) {
  return form(key, AnswerFormID::kIAMRoleARN, "an IAM role ARN without a path", askedWhen);
}

// askedWhen has no default here because both uses, for IRSA and for backup, depend on a gate.
Question serviceAccount(std::string_view key, std::string_view askedWhen) {
  return form(key, AnswerFormID::kGKEServiceAccount, "a Google service account", askedWhen);
}

// Read as one line rather than one word, and marked kSecret, so a plain value in a file others can
// read is refused; the rule tells the user to give it through env or file.
Question password(std::string_view key, std::string_view askedWhen) {
  return {.key = key,
          .shape = AnswerShape::kLine,
          .secrecy = Secrecy::kSecret,
          .secretShape = SecretShape::kPassword,
          .rule =
              "a password, not empty; surrounding blanks are removed; give it as "
              "{env: NAME} or {file: PATH}",
          .askedWhen = askedWhen};
}

// Rows for every platform's keys sit in one table. A condition names a platform only where it
// differs per platform, as with the certificate rows.
std::vector<Question> makeQuestions() {
  // The certificate and its private key are gated by a different question on each platform, so
  // their condition names all three.
  constexpr std::string_view kOwnCertificates =
      "own certificates are chosen: `aws-acm` is no (eks), `ssl-certificates` is yes (gke), "
      "`generate-self-signed-certificates` is no (baremetal)";
  // Shared by nfs-server-address and database-ip-address.
  constexpr std::string_view kIPRule = "a dotted IPv4 address, each number at most 255";
  // The rows written out in full are the ones no helper fits. The subnet IDs come on one
  // comma-separated line; the certificate is kHidden with a PEM shape while its key is kSecret;
  // the storage account key is a one-word secret of kText shape. The two list rows name their item
  // fields in the order the steps ask them.
  return {
      form(keys::kFQDN, AnswerFormID::kFQDN,
           "a fully qualified domain name whose last label is two or more lower-case letters"),
      form(keys::kSuperUserName, AnswerFormID::kEmail, "the super-user's e-mail address",
           "-u (--custom-super-user) is given"),
      password(keys::kSuperUserPassword, "-u (--custom-super-user) is given"),
      form(keys::kEFSFileSystemID, AnswerFormID::kEFSFileSystemID,
           "fs- and 8 to 17 letters or digits"),
      roleARN(keys::kEFSRoleARN),
      word(keys::kEKSClusterName),
      roleARN(keys::kLoadBalancerRoleARN),
      {.key = keys::kLoadBalancerSubnetIDs,
       .shape = AnswerShape::kLine,
       .rule = "subnet IDs separated by commas, each subnet- and 8 to 17 lower-case hexadecimal "
               "digits",
       .form = AnswerFormID::kSubnetID},
      form(keys::kNFSServerAddress, AnswerFormID::kIPv4, kIPRule),
      yesNo(keys::kAdvancedConfiguration),
      yesNo(keys::kHighAvailability, kAdvanced),
      word(keys::kControllerSize, kAdvanced, "S, M or L, in any case"),
      yesNo(keys::kCustomRegistry, kAdvanced),
      word(keys::kRegistryType, "`custom-registry` is yes", "ecr or jfrog, in any case"),
      form(keys::kECREndpoint, AnswerFormID::kECREndpoint, "an ECR registry endpoint",
           "`registry-type` is ecr"),
      roleARN(keys::kECRRoleARN, "`registry-type` is ecr"),
      word(keys::kECRRegion, "`registry-type` is ecr"),
      word(keys::kJfrogEndpoint, "`registry-type` is jfrog"),
      word(keys::kJfrogUserName, "`registry-type` is jfrog"),
      password(keys::kJfrogPassword, "`registry-type` is jfrog"),
      yesNo(keys::kExternalDatabase, kAdvanced),
      form(keys::kDatabaseEndpoint, AnswerFormID::kDatabaseHostName,
           "an RDS endpoint or a dotted IPv4 address", "`external-database` is yes"),
      form(keys::kDatabaseIPAddress, AnswerFormID::kIPv4, kIPRule, "`external-database` is yes"),
      yesNo(keys::kGenerateSelfSignedCertificates, kAdvanced),
      yesNo(keys::kSSLCertificates, kAdvanced),
      yesNo(keys::kAWSACM, "`ssl-certificates` is yes"),
      form(keys::kACMARN, AnswerFormID::kACMARN, "an ACM certificate ARN", "`aws-acm` is yes"),
      {.key = keys::kCertificate,
       .shape = AnswerShape::kLine,
       .secrecy = Secrecy::kHidden,
       .secretShape = SecretShape::kPEM,
       .rule = "the certificate for `fqdn`, verified against the trusted roots: {file: PATH} of "
               "its PEM file, or the base64 form of the PEM text on one line",
       .askedWhen = kOwnCertificates},
      {.key = keys::kPrivateKey,
       .shape = AnswerShape::kLine,
       .secrecy = Secrecy::kSecret,
       .secretShape = SecretShape::kPEM,
       .rule = "the certificate's unencrypted private key: {file: PATH} of its PEM file, or "
               "{env: NAME}",
       .askedWhen = kOwnCertificates},
      yesNo(keys::kOpenSearch, kAdvanced),
      form(keys::kOpenSearchEndpoint, AnswerFormID::kOpenSearchEndpoint,
           "an OpenSearch domain endpoint", "`opensearch` is yes"),
      word(keys::kOpenSearchUserName, "`opensearch` is yes"),
      password(keys::kOpenSearchPassword, "`opensearch` is yes"),
      word(keys::kOpenSearchRegion, "`opensearch` is yes"),
      yesNo(keys::kExternalDNS, kAdvanced),
      roleARN(keys::kDNSRoleARN, "`external-dns` is yes"),
      word(keys::kHostedZoneID, "`external-dns` is yes"),
      yesNo(keys::kKarpenter, kAdvanced),
      roleARN(keys::kKarpenterRoleARN, "`karpenter` is yes"),
      form(keys::kEKSClusterEndpoint, AnswerFormID::kClusterEndpoint, "an https EKS endpoint",
           "`karpenter` is yes"),
      yesNo(keys::kIRSA, kAdvanced),
      roleARN(keys::kIRSARoleARN, "`irsa` is yes"),
      serviceAccount(keys::kIRSAServiceAccount, "`irsa` is yes"),
      yesNo(keys::kMoreAdvancedConfiguration, kAdvanced),
      yesNo(keys::kBackupRestore, kMoreAdvanced),
      yesNo(keys::kRestore, "`backup-restore` is yes"),
      word(keys::kRestoreBackupName, "`restore` is yes"),
      word(keys::kBackupBucket, "`backup-restore` is yes"),
      word(keys::kBackupRegion, "`backup-restore` is yes"),
      roleARN(keys::kBackupRoleARN, "`backup-restore` is yes"),
      serviceAccount(keys::kBackupServiceAccount, "`backup-restore` is yes"),
      yesNo(keys::kTSDBBackup, kMoreAdvanced),
      {.key = keys::kStorageAccountKey,
       .secrecy = Secrecy::kSecret,
       .secretShape = SecretShape::kText,
       .rule = "one word, not empty: give it as {env: NAME} or {file: PATH}",
       .askedWhen = "`tsdb-backup` is yes"},
      word(keys::kTSDBBackupBucket, "`tsdb-backup` is yes"),
      word(keys::kTSDBBackupRegion, "`tsdb-backup` is yes"),
      roleARN(keys::kTSDBBackupRoleARN, "`tsdb-backup` is yes"),
      yesNo(keys::kEnableNamespaceLabels, kMoreAdvanced),
      {.key = keys::kNamespaceLabels,
       .shape = AnswerShape::kList,
       .rule = "one item per label, each one word, not empty; the count is the list's length",
       .askedWhen = "`enable-namespace-labels` is yes",
       .fields = {"key", "value"}},
      yesNo(keys::kEnablePodTolerations, kMoreAdvanced),
      {.key = keys::kPodTolerations,
       .shape = AnswerShape::kList,
       .rule = "one item per toleration, each one word, not empty: operator Exists or Equal, "
               "effect NoSchedule, PreferNoSchedule or NoExecute (case counts); the count is the "
               "list's length",
       .askedWhen = "`enable-pod-tolerations` is yes",
       .fields = {"key", "operator", "value", "effect"}},
      yesNo(keys::kEAAS, kMoreAdvanced),
      word(keys::kEAASBucket, "`eaas` is yes"),
      word(keys::kEAASBucketRegion, "`eaas` is yes"),
      word(keys::kEAASRoleARN, "`eaas` is yes"),
      yesNo(keys::kAMP, kMoreAdvanced),
      word(keys::kAMPWorkspaceID, "`amp` is yes"),
      roleARN(keys::kAMPIngestRoleARN, "`amp` is yes"),
      roleARN(keys::kAMPQueryRoleARN, "`amp` is yes"),
      word(keys::kAMPRegion, "`amp` is yes"),
  };
}

}  // namespace

// The local static is initialised once, on the first call, and C++ makes that initialisation
// thread-safe. Nothing changes the vector afterwards, so returning a reference to it is sound.
const std::vector<Question>& questions() {
  static const std::vector<Question> table = makeQuestions();
  return table;
}

// Scans in table order and returns the first row whose key matches, so with duplicate keys the
// earliest row wins; an unknown key gives null.
const Question* findQuestion(std::string_view key) {
  for (const Question& row : questions()) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

// Meant for keys the code itself names; the thrown message ends with the missing key so the absent
// row can be found.
const Question& question(std::string_view key) {
  if (const Question* row = findQuestion(key)) return *row;
  throw std::logic_error("a question key without its row: " + std::string(key));
}
