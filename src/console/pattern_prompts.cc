/*
 * Each public prompt asks the operator for one kind of value (an IPv4 address, a user address, a
 * host name, cloud endpoints, ARNs or IDs) and returns the first answer its pattern accepts. Each
 * compiles its RE2 patterns once, then passes promptMatching a predicate that captures them.
 * promptMatching loops over promptNonEmpty and, after each refused answer, prints the refusal in
 * red and the documentation link in blue. Domain suffixes come from settings and go through
 * literal before joining a pattern. Some prompts add an example to the question through withHint.
 */
#include "console/pattern_prompts.h"

#include <re2/re2.h>

#include "console/prompts.h"
#include "settings/settings.h"

namespace {

// The settings are domain names; inside a pattern each of their characters matches only itself.
std::string literal(std::string_view text) { return RE2::QuoteMeta(text); }

// The cluster endpoint prompt uses this both as the hint and inside its refusal, so the two show
// the same example.
const std::string kClusterExample =
    std::string("https://ABCDEF0123456789.gr7.us-west-2.eks.").append(settings::awsServiceDomain);

// Asks through promptNonEmpty until `accepts` takes the answer; the caller has compiled its
// pattern already, so it is compiled once per call however often the question is asked.
template <typename Accepts>
std::string promptMatching(Console& console, std::string_view prompt, std::string_view docLink,
                           std::string_view refusal, Accepts accepts) {
  // Only an accepted answer leaves this loop; each refusal is followed by the link so the operator
  // can check the format before answering again.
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

// This pattern only checks the shape: four groups of one to three digits joined by dots. The ^ and
// $ anchors make PartialMatch test the whole answer.
constexpr std::string_view kIPv4Pattern = R"(^(?:[0-9]{1,3}\.){3}[0-9]{1,3}$)";

}  // namespace

std::string promptIP(Console& console, std::string_view promptText, std::string_view docLink) {
  const RE2 re(kIPv4Pattern);
  return promptMatching(console, promptText, docLink,
                        "Invalid IP address. Please enter a valid IP address.",
                        [&](const std::string& answer) {
                          // The pattern runs first, so numbersAtMost255 sees only digits and dots;
                          // on any other character, c - '0' would not give a digit.
                          return RE2::PartialMatch(answer, re) && numbersAtMost255(answer);
                        });
}

std::string promptEmail(Console& console, std::string_view promptText, std::string_view docLink) {
  const RE2 re(R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)");
  return promptMatching(console, withHint(promptText, "admin@example.com"), docLink,
                        "Invalid user address. Please enter a valid user address.",
                        [&](const std::string& answer) { return RE2::PartialMatch(answer, re); });
}

std::string promptFQDN(Console& console, std::string_view promptText, std::string_view docLink) {
  // Each label is 1 to 63 characters and begins and ends with a letter or digit. At least one dot
  // is required, so "localhost" is refused. The final label is outside the case-insensitive group,
  // so it must be lower-case letters.
  const RE2 re(R"(^(?i:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)+(?:[a-z]{2,})$)");
  return promptMatching(console, promptText, docLink, "Invalid FQDN. Please enter a valid FQDN.",
                        [&](const std::string& answer) { return RE2::PartialMatch(answer, re); });
}

std::string promptOpenSearchEndpoint(Console& console, std::string_view promptText,
                                     std::string_view docLink) {
  const std::string_view domain = settings::awsServiceDomain;
  // Accepts an optional middle label before es or opensearch, as in search-x.us-west-2.es.
  // followed by the domain.
  const RE2 opensearchRe(R"(^[a-zA-Z0-9._-]+\.([a-z0-9-]+\.)?(es|opensearch)\.)" + literal(domain) +
                         "$");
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
      docLink, refusal,
      [&](const std::string& answer) { return RE2::PartialMatch(answer, opensearchRe); });
}

std::string promptdatabaseEndpoint(Console& console, std::string_view promptText,
                                   std::string_view docLink) {
  const std::string_view domain = settings::awsServiceDomain;
  // The answer may be either a host name under rds and the service domain, or an IPv4 address.
  const RE2 hostnameRe(R"(^[a-zA-Z0-9._-]+\.rds\.)" + literal(domain) + "$");
  const RE2 ipRe(kIPv4Pattern);
  std::string refusal =
      std::string(
          "Invalid database endpoint. Please enter a valid database endpoint (e.g., "
          "mydb.abc123xyz.us-west-2.rds.")
          .append(domain)
          .append(").");
  return promptMatching(console, promptText, docLink, refusal, [&](const std::string& answer) {
    return RE2::PartialMatch(answer, hostnameRe) ||
           (RE2::PartialMatch(answer, ipRe) && numbersAtMost255(answer));
  });
}

std::string promptACMARN(Console& console, std::string_view promptText, std::string_view docLink) {
  // The account must be exactly twelve digits. The region and certificate id accept only
  // lower-case letters, digits and hyphens.
  const RE2 arnRe(R"(^arn:aws:acm:[a-z0-9-]+:\d{12}:certificate/[a-z0-9-]+$)");
  return promptMatching(
      console, promptText, docLink,
      "Invalid ACM ARN. Please enter a valid ACM ARN (e.g., "
      "arn:aws:acm:us-west-2:123456789012:certificate/abcd1234-5678-90ab-cdef-1234567890ab).",
      [&](const std::string& answer) { return RE2::PartialMatch(answer, arnRe); });
}

std::string promptIAMRoleARN(Console& console, std::string_view promptText,
                             std::string_view docLink) {
  // The role name is 1 to 64 characters with no slash, so a role given with a path is refused.
  const RE2 arnRe(R"(^arn:aws:iam::\d{12}:role/[a-zA-Z0-9+=,.@_-]{1,64}$)");
  return promptMatching(
      console, promptText, docLink,
      "Invalid IAM Role ARN. Please enter a valid IAM Role ARN (e.g., "
      "arn:aws:iam::123456789012:role/SampleRole).",
      [&](const std::string& answer) { return RE2::PartialMatch(answer, arnRe); });
}

std::string promptGKEServiceAccount(Console& console, std::string_view promptText,
                                    std::string_view docLink) {
  const std::string_view domain = settings::gcpServiceAccountDomain;
  const RE2 serviceAccountRe(R"(^[a-zA-Z0-9._+-]+@[a-zA-Z0-9._+-]+\.iam\.)" + literal(domain) +
                             "$");
  return promptMatching(
      console,
      withHint(promptText, "ServiceAccount_Name@GCP_PROJECT_ID.iam." + std::string(domain)),
      docLink, "Invalid GKE service account. Please enter a valid service account.",
      [&](const std::string& answer) { return RE2::PartialMatch(answer, serviceAccountRe); });
}

std::string promptECREndpoint(Console& console, std::string_view promptText,
                              std::string_view docLink) {
  const std::string_view domain = settings::awsServiceDomain;
  // Requires a twelve-digit account, then dkr.ecr, a region label and the domain.
  const RE2 ecrRe(R"(^\d{12}\.dkr\.ecr\.[a-z0-9-]+\.)" + literal(domain) + "$");
  return promptMatching(
      console, withHint(promptText, "123456789012.dkr.ecr.us-west-2." + std::string(domain)),
      docLink, "Invalid ECR endpoint. Please enter a valid ECR endpoint.",
      [&](const std::string& answer) { return RE2::PartialMatch(answer, ecrRe); });
}

std::string promptEFSFileSystemID(Console& console, std::string_view promptText,
                                  std::string_view docLink) {
  // Requires fs- followed by 8 to 17 letters or digits, so the 17-character example passes.
  const RE2 efsRe("^fs-[a-zA-Z0-9]{8,17}$");
  return promptMatching(
      console, withHint(promptText, "fs-0mq0c87h4889867g4"), docLink,
      "Invalid EFS File System ID. Please enter a valid EFS File System ID in "
      "the format: fs-0mq0c87h4889867g4.",
      [&](const std::string& answer) { return RE2::PartialMatch(answer, efsRe); });
}

std::string promptClusterEndpoint(Console& console, std::string_view promptText,
                                  std::string_view docLink) {
  // Three labels must come before eks. In the example these are ABCDEF0123456789, gr7 and
  // us-west-2.
  const RE2 eksEndpointRe(R"(^https:\/\/[a-zA-Z0-9-]+\.[a-z0-9-]+\.[a-z0-9-]+\.eks\.)" +
                          literal(settings::awsServiceDomain) + "$");
  return promptMatching(
      console, withHint(promptText, kClusterExample), docLink,
      "Invalid EKS cluster endpoint. Please enter a valid EKS endpoint in the format: " +
          kClusterExample,
      [&](const std::string& answer) { return RE2::PartialMatch(answer, eksEndpointRe); });
}
