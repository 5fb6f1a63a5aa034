#include "prompts/pattern_prompts.h"

#include "prompts/answer_forms.h"
#include "prompts/prompts.h"
#include "settings/settings.h"

namespace {

// Asks through promptNonEmpty until `accepts` takes the answer.
template <typename Accepts>
std::string promptMatching(Console& console, std::string_view prompt, std::string_view docLink,
                           std::string_view refusal, Accepts accepts) {
  for (;;) {
    std::string answer = promptNonEmpty(console, prompt, docLink);
    if (accepts(answer)) return answer;
    console.redLine(refusal);
    console.blueLine(docLink);
  }
}

std::string withHint(std::string_view promptText, std::string_view example) {
  return std::string(promptText).append(" (e.g., ").append(example).append("): ");
}

// The pattern admits up to three digits per number; an address also needs each at most 255.
// Leading zeros stay accepted.
bool numbersAtMost255(std::string_view address) {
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

}  // namespace

std::string promptIP(Console& console, std::string_view promptText, std::string_view docLink) {
  const AnswerForm& form = answerForm(AnswerFormId::kIPv4);
  return promptMatching(
      console, promptText, docLink, "Invalid IP address. Please enter a valid IP address.",
      [&](const std::string& answer) { return form.matches(answer) && numbersAtMost255(answer); });
}

std::string promptEmail(Console& console, std::string_view promptText, std::string_view docLink) {
  const AnswerForm& form = answerForm(AnswerFormId::kEmail);
  return promptMatching(console, withHint(promptText, form.example), docLink,
                        "Invalid user address. Please enter a valid user address.", form.matches);
}

std::string promptFQDN(Console& console, std::string_view promptText, std::string_view docLink) {
  const AnswerForm& form = answerForm(AnswerFormId::kFqdn);
  return promptMatching(console, promptText, docLink, "Invalid FQDN. Please enter a valid FQDN.",
                        form.matches);
}

std::string promptOpenSearchEndpoint(Console& console, std::string_view promptText,
                                     std::string_view docLink) {
  const std::string_view domain = settings::awsServiceDomain;
  std::string refusal =
      std::string(
          "Invalid OpenSearch Endpoint. Please enter a valid endpoint in the format: "
          "search-yourdomain.region.es.")
          .append(domain)
          .append(" or search-yourdomain.region.opensearch.")
          .append(domain)
          .append(".");
  const AnswerForm& form = answerForm(AnswerFormId::kOpenSearchEndpoint);
  return promptMatching(console, withHint(promptText, form.example), docLink, refusal,
                        form.matches);
}

std::string promptdatabaseEndpoint(Console& console, std::string_view promptText,
                                   std::string_view docLink) {
  const AnswerForm& hostName = answerForm(AnswerFormId::kDatabaseHostName);
  const AnswerForm& address = answerForm(AnswerFormId::kIPv4);
  std::string refusal =
      "Invalid database endpoint. Please enter a valid database endpoint (e.g., " +
      hostName.example + ").";
  return promptMatching(console, promptText, docLink, refusal, [&](const std::string& answer) {
    return hostName.matches(answer) || (address.matches(answer) && numbersAtMost255(answer));
  });
}

std::string promptACMARN(Console& console, std::string_view promptText, std::string_view docLink) {
  const AnswerForm& form = answerForm(AnswerFormId::kAcmArn);
  return promptMatching(
      console, promptText, docLink,
      "Invalid ACM ARN. Please enter a valid ACM ARN (e.g., " + form.example + ").", form.matches);
}

std::string promptIAMRoleARN(Console& console, std::string_view promptText,
                             std::string_view docLink) {
  const AnswerForm& form = answerForm(AnswerFormId::kIamRoleArn);
  return promptMatching(
      console, promptText, docLink,
      "Invalid IAM Role ARN. Please enter a valid IAM Role ARN (e.g., " + form.example + ").",
      form.matches);
}

std::string promptGKEServiceAccount(Console& console, std::string_view promptText,
                                    std::string_view docLink) {
  const AnswerForm& form = answerForm(AnswerFormId::kGkeServiceAccount);
  return promptMatching(console, withHint(promptText, form.example), docLink,
                        "Invalid GKE service account. Please enter a valid service account.",
                        form.matches);
}

std::string promptECREndpoint(Console& console, std::string_view promptText,
                              std::string_view docLink) {
  const AnswerForm& form = answerForm(AnswerFormId::kEcrEndpoint);
  return promptMatching(console, withHint(promptText, form.example), docLink,
                        "Invalid ECR endpoint. Please enter a valid ECR endpoint.", form.matches);
}

std::string promptEFSFileSystemID(Console& console, std::string_view promptText,
                                  std::string_view docLink) {
  const AnswerForm& form = answerForm(AnswerFormId::kEfsId);
  return promptMatching(console, withHint(promptText, form.example), docLink,
                        "Invalid EFS File System ID. Please enter a valid EFS File System ID in "
                        "the format: " +
                            form.example + ".",
                        form.matches);
}

std::string promptClusterEndpoint(Console& console, std::string_view promptText,
                                  std::string_view docLink) {
  const AnswerForm& form = answerForm(AnswerFormId::kClusterEndpoint);
  return promptMatching(
      console, withHint(promptText, form.example), docLink,
      "Invalid EKS cluster endpoint. Please enter a valid EKS endpoint in the format: " +
          form.example,
      form.matches);
}
