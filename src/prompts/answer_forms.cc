/*
 * Builds, once per process, the table of answer forms that the pattern-checked prompts use, and
 * decides whether an answer fits a row. Each row pairs a generated matcher with its RE2 reference
 * pattern, into which the configured AWS and GCP domains are spliced after `literal` has quoted
 * them. Each row also carries the example, hint and refusal text a prompt prints. `answerForm`
 * finds a row by its id, and `acceptsAnswer` tries the row's matcher, then its extra check, then
 * the row named as its alternative.
 */
#include "prompts/answer_forms.h"

#include <stdexcept>

#include "prompts/patterns.h"
#include "settings/settings.h"

namespace {

// `text` as an RE2 pattern that matches only itself: every character but a letter or a digit
// escaped, as RE2's own quoting does for ASCII (the domains are held to ASCII when the program is
// configured), without linking RE2 into the program.
std::string literal(std::string_view text) {
  // Each character is copied, with a backslash put before it unless it is an ASCII letter or
  // digit: "a.b-c" becomes "a\.b\-c".
  std::string quoted;
  for (char c : text) {
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric) quoted += '\\';
    quoted += c;
  }
  return quoted;
}

// The pattern admits up to three digits per number; an address also needs each at most 255.
// Leading zeros stay accepted.
bool numbersAtMost255(const std::string& address) {
  int number = 0;
  for (char c : address) {
    if (c == '.') {
      number = 0;
    } else if ((number = number * 10 + (c - '0')) > 255) {
      return false;
    }
  }
  return true;
}

std::string hintFor(std::string_view example) {
  return std::string(" (e.g., ").append(example).append("): ");
}

// Examples, refusals and references are all built from the same domain strings, so a change of
// domain reaches all three. Rows that set no hint or refusal keep them empty. Only the IPv4 row
// has an extra check, and only the database row has an alternative.
std::vector<AnswerForm> makeAnswerForms() {
  const std::string awsDomain(settings::awsServiceDomain);
  const std::string gcpDomain(settings::gcpServiceAccountDomain);
  // The quoted forms go only into the reference patterns; examples and refusals use the domains as
  // they are.
  const std::string aws = literal(awsDomain);
  const std::string gcp = literal(gcpDomain);
  const std::string email = "admin@example.com";
  const std::string openSearch = "search-mydomain-abc123.us-west-2.es." + awsDomain;
  const std::string databaseHost = "mydb.abc123xyz.us-west-2.rds." + awsDomain;
  const std::string acmARN =
      "arn:aws:acm:us-west-2:123456789012:certificate/abcd1234-5678-90ab-cdef-1234567890ab";
  const std::string iamRoleARN = "arn:aws:iam::123456789012:role/SampleRole";
  const std::string serviceAccount = "ServiceAccount_Name@GCP_PROJECT_ID.iam." + gcpDomain;
  const std::string ecrEndpoint = "123456789012.dkr.ecr.us-west-2." + awsDomain;
  const std::string efsID = "fs-0mq0c87h4889867g4";
  const std::string cluster = "https://ABCDEF0123456789.gr7.us-west-2.eks." + awsDomain;
  return {
      {.id = AnswerFormID::kIPv4,
       .name = "IPv4",
       .matches = matchesIPv4Form,
       .reference = R"(^(?:[0-9]{1,3}\.){3}[0-9]{1,3}$)",
       .example = "10.0.0.1",
       .refusal = "Invalid IP address. Please enter a valid IP address.",
       .alsoRequires = numbersAtMost255},
      {.id = AnswerFormID::kEmail,
       .name = "Email",
       .matches = matchesEmail,
       .reference = R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)",
       .example = email,
       .hint = hintFor(email),
       .refusal = "Invalid user address. Please enter a valid user address."},
      {.id = AnswerFormID::kFQDN,
       .name = "FQDN",
       .matches = matchesFQDN,
       .reference = R"(^(?i:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)+(?:[a-z]{2,})$)",
       .example = "Sub.EXAMPLE.com",
       .refusal = "Invalid FQDN. Please enter a valid FQDN."},
      {.id = AnswerFormID::kOpenSearchEndpoint,
       .name = "OpenSearch",
       .matches = matchesOpenSearchEndpoint,
       .reference = R"(^[a-zA-Z0-9._-]+\.([a-z0-9-]+\.)?(es|opensearch)\.)" + aws + "$",
       .example = openSearch,
       .hint = hintFor(openSearch),
       .refusal = "Invalid OpenSearch Endpoint. Please enter a valid endpoint in the format: "
                  "search-yourdomain.region.es." +
                  awsDomain + " or search-yourdomain.region.opensearch." + awsDomain + "."},
      // A database is reached by its RDS host name or by its address.
      {.id = AnswerFormID::kDatabaseHostName,
       .name = "DatabaseHost",
       .matches = matchesDatabaseHostName,
       .reference = R"(^[a-zA-Z0-9._-]+\.rds\.)" + aws + "$",
       .example = databaseHost,
       .refusal = "Invalid database endpoint. Please enter a valid database endpoint (e.g., " +
                  databaseHost + ").",
       .alternative = AnswerFormID::kIPv4},
      {.id = AnswerFormID::kACMARN,
       .name = "ACMARN",
       .matches = matchesACMARN,
       .reference = R"(^arn:aws:acm:[a-z0-9-]+:\d{12}:certificate/[a-z0-9-]+$)",
       .example = acmARN,
       .refusal = "Invalid ACM ARN. Please enter a valid ACM ARN (e.g., " + acmARN + ")."},
      {.id = AnswerFormID::kIAMRoleARN,
       .name = "IAMRoleARN",
       .matches = matchesIAMRoleARN,
       .reference = R"(^arn:aws:iam::\d{12}:role/[a-zA-Z0-9+=,.@_-]{1,64}$)",
       .example = iamRoleARN,
       .refusal =
           "Invalid IAM Role ARN. Please enter a valid IAM Role ARN (e.g., " + iamRoleARN + ")."},
      {.id = AnswerFormID::kGKEServiceAccount,
       .name = "GKEServiceAccount",
       .matches = matchesGKEServiceAccount,
       .reference = R"(^[a-zA-Z0-9._+-]+@[a-zA-Z0-9._+-]+\.iam\.)" + gcp + "$",
       .example = serviceAccount,
       .hint = hintFor(serviceAccount),
       .refusal = "Invalid GKE service account. Please enter a valid service account."},
      {.id = AnswerFormID::kECREndpoint,
       .name = "ECREndpoint",
       .matches = matchesECREndpoint,
       .reference = R"(^\d{12}\.dkr\.ecr\.[a-z0-9-]+\.)" + aws + "$",
       .example = ecrEndpoint,
       .hint = hintFor(ecrEndpoint),
       .refusal = "Invalid ECR endpoint. Please enter a valid ECR endpoint."},
      {.id = AnswerFormID::kEFSFileSystemID,
       .name = "EFSFileSystemID",
       .matches = matchesEFSFileSystemID,
       .reference = "^fs-[a-zA-Z0-9]{8,17}$",
       .example = efsID,
       .hint = hintFor(efsID),
       .refusal = "Invalid EFS File System ID. Please enter a valid EFS File System ID in the "
                  "format: " +
                  efsID + "."},
      // sic: intended (no period after the example)
      {.id = AnswerFormID::kClusterEndpoint,
       .name = "ClusterEndpoint",
       .matches = matchesClusterEndpoint,
       .reference = R"(^https:\/\/[a-zA-Z0-9-]+\.[a-z0-9-]+\.[a-z0-9-]+\.eks\.)" + aws + "$",
       .example = cluster,
       .hint = hintFor(cluster),
       .refusal =
           "Invalid EKS cluster endpoint. Please enter a valid EKS endpoint in the format: " +
           cluster},
      // Asked only as the pieces of a list, whose prompt says its own refusal.
      {.id = AnswerFormID::kSubnetID,
       .name = "SubnetID",
       .matches = matchesSubnetID,
       .reference = "^subnet-[a-f0-9]{8,17}$",
       .example = "subnet-0a1b2c3d"},
  };
}

}  // namespace

// The function-local static is built on the first call, only once even when threads race, and
// lives until the program ends, so the references handed out stay valid.
const std::vector<AnswerForm>& answerForms() {
  static const std::vector<AnswerForm> forms = makeAnswerForms();
  return forms;
}

// Searches the dozen rows in order. An id with no row is a programming error, so it throws
// logic_error rather than returning anything.
const AnswerForm& answerForm(AnswerFormID id) {
  for (const AnswerForm& form : answerForms()) {
    if (form.id == id) return form;
  }
  throw std::logic_error("an answer form without its row");
}

bool acceptsAnswer(const AnswerForm& form, const std::string& answer) {
  // The extra check runs only after the matcher has accepted, so it may assume the row's form; a
  // row with a null check passes on the pattern alone.
  if (form.matches(answer) && (form.alsoRequires == nullptr || form.alsoRequires(answer))) {
    return true;
  }
  return form.alternative && acceptsAnswer(answerForm(*form.alternative), answer);
}
