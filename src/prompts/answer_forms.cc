#include "prompts/answer_forms.h"

#include <stdexcept>

#include "prompts/patterns.h"
#include "settings/settings.h"

namespace {

// `text` as an RE2 pattern that matches only itself: every character but a letter or a digit
// escaped, as RE2's own quoting does for ASCII (the domains are held to ASCII when the program is
// configured), without linking RE2 into the program.
std::string literal(std::string_view text) {
  std::string quoted;
  for (char c : text) {
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric) quoted += '\\';
    quoted += c;
  }
  return quoted;
}

std::vector<AnswerForm> makeAnswerForms() {
  const std::string awsDomain(settings::awsServiceDomain);
  const std::string gcpDomain(settings::gcpServiceAccountDomain);
  const std::string aws = literal(awsDomain);
  const std::string gcp = literal(gcpDomain);
  return {
      {AnswerFormId::kIPv4, "IPv4", matchesIPv4Form, R"(^(?:[0-9]{1,3}\.){3}[0-9]{1,3}$)",
       "10.0.0.1"},
      {AnswerFormId::kEmail, "Email", matchesEmail,
       R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)", "admin@example.com"},
      {AnswerFormId::kFqdn, "Fqdn", matchesFqdn,
       R"(^(?i:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)+(?:[a-z]{2,})$)", "Sub.EXAMPLE.com"},
      {AnswerFormId::kOpenSearchEndpoint, "OpenSearch", matchesOpenSearchEndpoint,
       R"(^[a-zA-Z0-9._-]+\.([a-z0-9-]+\.)?(es|opensearch)\.)" + aws + "$",
       "search-mydomain-abc123.us-west-2.es." + awsDomain},
      {AnswerFormId::kDatabaseHostName, "DatabaseHost", matchesDatabaseHostName,
       R"(^[a-zA-Z0-9._-]+\.rds\.)" + aws + "$", "mydb.abc123xyz.us-west-2.rds." + awsDomain},
      {AnswerFormId::kAcmArn, "AcmArn", matchesAcmArn,
       R"(^arn:aws:acm:[a-z0-9-]+:\d{12}:certificate/[a-z0-9-]+$)",
       "arn:aws:acm:us-west-2:123456789012:certificate/abcd1234-5678-90ab-cdef-1234567890ab"},
      {AnswerFormId::kIamRoleArn, "IamRoleArn", matchesIamRoleArn,
       R"(^arn:aws:iam::\d{12}:role/[a-zA-Z0-9+=,.@_-]{1,64}$)",
       "arn:aws:iam::123456789012:role/SampleRole"},
      {AnswerFormId::kGkeServiceAccount, "GkeServiceAccount", matchesGkeServiceAccount,
       R"(^[a-zA-Z0-9._+-]+@[a-zA-Z0-9._+-]+\.iam\.)" + gcp + "$",
       "ServiceAccount_Name@GCP_PROJECT_ID.iam." + gcpDomain},
      {AnswerFormId::kEcrEndpoint, "EcrEndpoint", matchesEcrEndpoint,
       R"(^\d{12}\.dkr\.ecr\.[a-z0-9-]+\.)" + aws + "$",
       "123456789012.dkr.ecr.us-west-2." + awsDomain},
      {AnswerFormId::kEfsId, "EfsId", matchesEfsId, "^fs-[a-zA-Z0-9]{8,17}$",
       "fs-0mq0c87h4889867g4"},
      {AnswerFormId::kClusterEndpoint, "ClusterEndpoint", matchesClusterEndpoint,
       R"(^https:\/\/[a-zA-Z0-9-]+\.[a-z0-9-]+\.[a-z0-9-]+\.eks\.)" + aws + "$",
       "https://ABCDEF0123456789.gr7.us-west-2.eks." + awsDomain},
      {AnswerFormId::kSubnetId, "SubnetId", matchesSubnetId, "^subnet-[a-f0-9]{8,17}$",
       "subnet-0a1b2c3d"},
  };
}

}  // namespace

const std::vector<AnswerForm>& answerForms() {
  static const std::vector<AnswerForm> forms = makeAnswerForms();
  return forms;
}

const AnswerForm& answerForm(AnswerFormId id) {
  for (const AnswerForm& form : answerForms()) {
    if (form.id == id) return form;
  }
  throw std::logic_error("an answer form without its row");
}
