#include "prompts/pattern_prompts.h"

#include "prompts/patterns.h"
#include "prompts/prompts.h"
#include "settings/settings.h"

namespace {

const std::string kClusterExample =
    std::string("https://ABCDEF0123456789.gr7.us-west-2.eks.").append(settings::awsServiceDomain);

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
  return promptMatching(console, promptText, docLink,
                        "Invalid IP address. Please enter a valid IP address.",
                        [&](const std::string& answer) {
                          return matchesIPv4Form(answer) && numbersAtMost255(answer);
                        });
}

std::string promptEmail(Console& console, std::string_view promptText, std::string_view docLink) {
  return promptMatching(console, withHint(promptText, "admin@example.com"), docLink,
                        "Invalid user address. Please enter a valid user address.", matchesEmail);
}

std::string promptFQDN(Console& console, std::string_view promptText, std::string_view docLink) {
  return promptMatching(console, promptText, docLink, "Invalid FQDN. Please enter a valid FQDN.",
                        matchesFqdn);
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
  return promptMatching(
      console, withHint(promptText, "search-mydomain-abc123.us-west-2.es." + std::string(domain)),
      docLink, refusal, matchesOpenSearchEndpoint);
}

std::string promptdatabaseEndpoint(Console& console, std::string_view promptText,
                                   std::string_view docLink) {
  const std::string_view domain = settings::awsServiceDomain;
  std::string refusal =
      std::string(
          "Invalid database endpoint. Please enter a valid database endpoint (e.g., "
          "mydb.abc123xyz.us-west-2.rds.")
          .append(domain)
          .append(").");
  return promptMatching(console, promptText, docLink, refusal, [&](const std::string& answer) {
    return matchesDatabaseHostName(answer) || (matchesIPv4Form(answer) && numbersAtMost255(answer));
  });
}

std::string promptACMARN(Console& console, std::string_view promptText, std::string_view docLink) {
  return promptMatching(
      console, promptText, docLink,
      "Invalid ACM ARN. Please enter a valid ACM ARN (e.g., "
      "arn:aws:acm:us-west-2:123456789012:certificate/abcd1234-5678-90ab-cdef-1234567890ab).",
      matchesAcmArn);
}

std::string promptIAMRoleARN(Console& console, std::string_view promptText,
                             std::string_view docLink) {
  return promptMatching(console, promptText, docLink,
                        "Invalid IAM Role ARN. Please enter a valid IAM Role ARN (e.g., "
                        "arn:aws:iam::123456789012:role/SampleRole).",
                        matchesIamRoleArn);
}

std::string promptGKEServiceAccount(Console& console, std::string_view promptText,
                                    std::string_view docLink) {
  const std::string_view domain = settings::gcpServiceAccountDomain;
  return promptMatching(
      console,
      withHint(promptText, "ServiceAccount_Name@GCP_PROJECT_ID.iam." + std::string(domain)),
      docLink, "Invalid GKE service account. Please enter a valid service account.",
      matchesGkeServiceAccount);
}

std::string promptECREndpoint(Console& console, std::string_view promptText,
                              std::string_view docLink) {
  const std::string_view domain = settings::awsServiceDomain;
  return promptMatching(
      console, withHint(promptText, "123456789012.dkr.ecr.us-west-2." + std::string(domain)),
      docLink, "Invalid ECR endpoint. Please enter a valid ECR endpoint.", matchesEcrEndpoint);
}

std::string promptEFSFileSystemID(Console& console, std::string_view promptText,
                                  std::string_view docLink) {
  return promptMatching(console, withHint(promptText, "fs-0mq0c87h4889867g4"), docLink,
                        "Invalid EFS File System ID. Please enter a valid EFS File System ID in "
                        "the format: fs-0mq0c87h4889867g4.",
                        matchesEfsId);
}

std::string promptClusterEndpoint(Console& console, std::string_view promptText,
                                  std::string_view docLink) {
  return promptMatching(
      console, withHint(promptText, kClusterExample), docLink,
      "Invalid EKS cluster endpoint. Please enter a valid EKS endpoint in the format: " +
          kClusterExample,
      matchesClusterEndpoint);
}
