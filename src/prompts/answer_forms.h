// The answer patterns in RE2 syntax: the reference that the generated matchers of patterns.h
// must agree with on every input. Only the tests and the fuzz target use it; the program itself
// runs the generated matchers.
#pragma once

#include <re2/re2.h>

#include <string>
#include <string_view>
#include <vector>

#include "prompts/patterns.h"
#include "settings/settings.h"

/// One matcher and the pattern it implements, matched against an answer with
/// RE2::PartialMatch (every pattern is anchored at both ends).
struct PatternOracle {
  std::string_view name;
  bool (*matches)(const std::string&);
  std::string pattern;
};

/// Every matcher of patterns.h with its RE2 pattern, the built-in domains filled in.
inline std::vector<PatternOracle> patternOracles() {
  const std::string aws = RE2::QuoteMeta(settings::awsServiceDomain);
  const std::string gcp = RE2::QuoteMeta(settings::gcpServiceAccountDomain);
  return {
      {"IPv4", matchesIPv4Form, R"(^(?:[0-9]{1,3}\.){3}[0-9]{1,3}$)"},
      {"Email", matchesEmail, R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)"},
      {"Fqdn", matchesFqdn, R"(^(?i:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)+(?:[a-z]{2,})$)"},
      {"OpenSearch", matchesOpenSearchEndpoint,
       R"(^[a-zA-Z0-9._-]+\.([a-z0-9-]+\.)?(es|opensearch)\.)" + aws + "$"},
      {"DatabaseHost", matchesDatabaseHostName, R"(^[a-zA-Z0-9._-]+\.rds\.)" + aws + "$"},
      {"AcmArn", matchesAcmArn, R"(^arn:aws:acm:[a-z0-9-]+:\d{12}:certificate/[a-z0-9-]+$)"},
      {"IamRoleArn", matchesIamRoleArn, R"(^arn:aws:iam::\d{12}:role/[a-zA-Z0-9+=,.@_-]{1,64}$)"},
      {"GkeServiceAccount", matchesGkeServiceAccount,
       R"(^[a-zA-Z0-9._+-]+@[a-zA-Z0-9._+-]+\.iam\.)" + gcp + "$"},
      {"EcrEndpoint", matchesEcrEndpoint, R"(^\d{12}\.dkr\.ecr\.[a-z0-9-]+\.)" + aws + "$"},
      {"EfsId", matchesEfsId, "^fs-[a-zA-Z0-9]{8,17}$"},
      {"ClusterEndpoint", matchesClusterEndpoint,
       R"(^https:\/\/[a-zA-Z0-9-]+\.[a-z0-9-]+\.[a-z0-9-]+\.eks\.)" + aws + "$"},
      {"SubnetId", matchesSubnetId, "^subnet-[a-f0-9]{8,17}$"},
  };
}
