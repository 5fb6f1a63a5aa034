#include "prompts/pattern_prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/testing/dialogue_fixture.h"
#include "settings/settings.h"

namespace {

using Routine = std::string (*)(Console&, std::string_view, std::string_view);

constexpr std::string_view kHelp = "Visit [https://docs.example/x#y] for more info.";

const std::string aws(settings::awsServiceDomain);
const std::string gcp(settings::gcpServiceAccountDomain);
const std::string kCluster = "https://ABCDEF0123456789.gr7.us-west-2.eks." + aws;

struct Member {
  Routine routine;
  std::string prompt;   // as printed for the prompt text "Q"
  std::string refusal;  // the routine's own red message
};

const Member kMembers[] = {
    {promptIP, "Q", "Invalid IP address. Please enter a valid IP address."},
    {promptEmail,
     "Q (e.g., admin@example.com): ", "Invalid user address. Please enter a valid user address."},
    {promptFQDN, "Q", "Invalid FQDN. Please enter a valid FQDN."},
    {promptOpenSearchEndpoint, "Q (e.g., search-mydomain-abc123.us-west-2.es." + aws + "): ",
     "Invalid OpenSearch Endpoint. Please enter a valid endpoint in the format: "
     "search-yourdomain.region.es." +
         aws + " or search-yourdomain.region.opensearch." + aws + "."},
    {promptdatabaseEndpoint, "Q",
     "Invalid database endpoint. Please enter a valid database endpoint (e.g., "
     "mydb.abc123xyz.us-west-2.rds." +
         aws + ")."},
    {promptACMARN, "Q",
     "Invalid ACM ARN. Please enter a valid ACM ARN (e.g., "
     "arn:aws:acm:us-west-2:123456789012:certificate/abcd1234-5678-90ab-cdef-1234567890ab)."},
    {promptIAMRoleARN, "Q",
     "Invalid IAM Role ARN. Please enter a valid IAM Role ARN (e.g., "
     "arn:aws:iam::123456789012:role/SampleRole)."},
    {promptGKEServiceAccount, "Q (e.g., ServiceAccount_Name@GCP_PROJECT_ID.iam." + gcp + "): ",
     "Invalid GKE service account. Please enter a valid service account."},
    {promptECREndpoint, "Q (e.g., 123456789012.dkr.ecr.us-west-2." + aws + "): ",
     "Invalid ECR endpoint. Please enter a valid ECR endpoint."},
    {promptEFSFileSystemID, "Q (e.g., fs-0mq0c87h4889867g4): ",
     "Invalid EFS File System ID. Please enter a valid EFS File System ID in the format: "
     "fs-0mq0c87h4889867g4."},
    {promptClusterEndpoint, "Q (e.g., " + kCluster + "): ",
     "Invalid EKS cluster endpoint. Please enter a valid EKS endpoint in the format: " + kCluster},
};

const Member& member(Routine routine) {
  for (const Member& m : kMembers) {
    if (m.routine == routine) return m;
  }
  throw std::logic_error("routine missing from kMembers");
}

TEST(PatternPrompts, PrintTheirHintAndTheirOwnRefusal) {
  for (const Member& m : kMembers) {
    for (bool colour : {false, true}) {
      Dialogue d("not-valid!\n", colour);
      EXPECT_THROW(m.routine(d.console, "Q", kHelp), InputEnded) << m.prompt;
      const std::string red = colour ? "\x1b[31m" + m.refusal + "\x1b[0m\n" : m.refusal + "\n";
      const std::string blue =
          colour ? "\x1b[34m" + std::string(kHelp) + "\x1b[0m\n" : std::string(kHelp) + "\n";
      EXPECT_EQ(d.out.text, m.prompt + red + blue + m.prompt);
    }
  }
}

TEST(PatternPrompts, AnEmptyAnswerGetsTheEmptyFieldRefusalOnly) {
  for (const Member& m : kMembers) {
    Dialogue d("\n  \n");
    EXPECT_THROW(m.routine(d.console, "Q", ""), InputEnded);
    const std::string refusal = "This field cannot be empty. Please provide a value.\n\n";
    EXPECT_EQ(d.out.text, m.prompt + refusal + m.prompt + refusal + m.prompt);
  }
}

TEST(PatternPrompts, AcceptOrRefuse) {
  struct Case {
    Routine routine;
    std::string answer;
    bool accepted;
  };
  const std::string label63(63, 'a'), role64(64, 'r');
  std::vector<Case> cases = {
      {promptIP, "10.0.0.1", true},
      {promptIP, "255.255.255.255", true},
      {promptIP, "010.001.000.255", true},
      {promptIP, "999.999.999.999", false},
      {promptIP, "256.1.1.1", false},
      {promptIP, "1.1.1.300", false},
      {promptIP, "1.2.3", false},
      {promptIP, "1.2.3.4.5", false},
      {promptIP, "1.2.3.4:80", false},
      {promptIP, "10.0.0.0/8", false},
      {promptIP, "1.2.3.1234", false},
      {promptIP, "\xef\xbc\x91.2.3.4", false},

      {promptEmail, "admin@example.com", true},
      {promptEmail, "A.b+c%d_e-f@sub..Example.ORG", true},
      {promptEmail, "a@b.c", false},
      {promptEmail, "a@b.c1", false},
      {promptEmail, "no-at.example.com", false},
      {promptEmail, "a@b@c.com", false},

      {promptFQDN, "example.com", true},
      {promptFQDN, "Sub.EXAMPLE.com", true},
      {promptFQDN, label63 + ".example.io", true},
      {promptFQDN, "a-b.c.io", true},
      {promptFQDN, "\xe2\x84\xaaube.example.com", true},  // the Kelvin sign folds to k
      {promptFQDN, "\xc5\xbfub.example.com", true},       // the long s folds to s
      {promptFQDN, "localhost", false},
      {promptFQDN, "example.com.", false},
      {promptFQDN, "-a.example.com", false},
      {promptFQDN, "a-.example.com", false},
      {promptFQDN, label63 + "a.example.io", false},
      {promptFQDN, "a_b.example.com", false},
      {promptFQDN, "example.c0m", false},
      {promptFQDN, "example.co-m", false},
      {promptFQDN, "example.Com", false},
      {promptFQDN, "caf\xc3\xa9.example.com", false},

      {promptOpenSearchEndpoint, "search-mydomain-abc123.us-west-2.es." + aws, true},
      {promptOpenSearchEndpoint, "vpc-logs.eu-central-1.opensearch." + aws, true},
      {promptOpenSearchEndpoint, "My_Domain.es." + aws, true},
      {promptOpenSearchEndpoint, "search-x.us-west-2.es.example.com", false},
      {promptOpenSearchEndpoint, "search-x.us-west-2.elastic." + aws, false},
      {promptOpenSearchEndpoint, "search-x.es." + aws + "/", false},

      {promptdatabaseEndpoint, "mydb.abc123xyz.us-west-2.rds." + aws, true},
      {promptdatabaseEndpoint, "10.1.2.3", true},
      {promptdatabaseEndpoint, "mydb.abc123xyz.us-west-2.rds." + aws + ":5432", false},
      {promptdatabaseEndpoint, "999.1.1.1", false},
      {promptdatabaseEndpoint, "mydb.example.com", false},

      {promptACMARN, "arn:aws:acm:us-west-2:123456789012:certificate/abcd1234-5678-90ab", true},
      {promptACMARN, "arn:aws:acm:US-west-2:123456789012:certificate/abcd1234", false},
      {promptACMARN, "arn:aws:acm:us-west-2:123456789012:certificate/ABCD1234", false},
      {promptACMARN, "arn:aws:acm:us-west-2:12345678901:certificate/abcd1234", false},

      {promptIAMRoleARN, "arn:aws:iam::123456789012:role/SampleRole", true},
      {promptIAMRoleARN, "arn:aws:iam::123456789012:role/" + role64, true},
      {promptIAMRoleARN, "arn:aws:iam::123456789012:role/a@b+c=d,e.f_g-h", true},
      {promptIAMRoleARN, "arn:aws:iam::123456789012:role/" + role64 + "r", false},
      {promptIAMRoleARN, "arn:aws:iam::12345678901:role/R", false},
      {promptIAMRoleARN, "arn:aws:iam::1234567890123:role/R", false},
      {promptIAMRoleARN, "arn:aws:iam::123456789012:role/path/R", false},
      {promptIAMRoleARN, "arn:aws:iam::12345678901\xd9\xa2:role/R", false},  // \d is ASCII
      {promptIAMRoleARN, "ARN:aws:iam::123456789012:role/R", false},

      {promptGKEServiceAccount, "installer@my-project.iam." + gcp, true},
      {promptGKEServiceAccount, "a.b+c@p_1.iam." + gcp, true},
      {promptGKEServiceAccount, "installer@my-project.iam.example.com", false},
      {promptGKEServiceAccount, "installer@my-project.IAM." + gcp, false},
      {promptGKEServiceAccount, "my-project.iam." + gcp, false},

      {promptECREndpoint, "123456789012.dkr.ecr.us-west-2." + aws, true},
      {promptECREndpoint, "12345678901.dkr.ecr.us-west-2." + aws, false},
      {promptECREndpoint, "123456789012.dkr.ecr.us-west-2." + aws + "/repo", false},
      {promptECREndpoint, "123456789012.dkr.ecr.US-WEST-2." + aws, false},

      {promptEFSFileSystemID, "fs-0mq0c87h4889867g4", true},
      {promptEFSFileSystemID, "fs-ABCDEF12", true},
      {promptEFSFileSystemID, "fs-1234567", false},
      {promptEFSFileSystemID, "fs-0mq0c87h4889867g45", false},
      {promptEFSFileSystemID, "FS-12345678", false},

      {promptClusterEndpoint, kCluster, true},
      {promptClusterEndpoint, "https://abc-1.yl4.eu-west-1.eks." + aws, true},
      {promptClusterEndpoint, "http://ABCDEF0123456789.gr7.us-west-2.eks." + aws, false},
      {promptClusterEndpoint, "HTTPS://ABCDEF0123456789.gr7.us-west-2.eks." + aws, false},
      {promptClusterEndpoint, kCluster + "/", false},
      {promptClusterEndpoint, "https://ABCDEF0123456789.us-west-2.eks." + aws, false},
  };
  // Every setting character matches only itself: a dot of the domain is no wildcard.
  std::string domainWithoutDots = aws;
  std::replace(domainWithoutDots.begin(), domainWithoutDots.end(), '.', 'X');
  cases.push_back({promptOpenSearchEndpoint, "search-x.es." + domainWithoutDots, false});
  cases.push_back({promptdatabaseEndpoint, "mydb.rds." + domainWithoutDots, false});
  cases.push_back({promptClusterEndpoint, "https://a.b.c.eks." + domainWithoutDots, false});
  for (const Case& c : cases) {
    const Member& m = member(c.routine);
    Dialogue d(c.answer + "\n");
    if (c.accepted) {
      EXPECT_EQ(c.routine(d.console, "Q", kHelp), c.answer) << m.prompt << " " << c.answer;
      EXPECT_EQ(d.out.text, m.prompt) << c.answer;
    } else {
      EXPECT_THROW(c.routine(d.console, "Q", kHelp), InputEnded) << m.prompt << " " << c.answer;
      EXPECT_NE(d.out.text.find(m.refusal), std::string::npos) << c.answer;
    }
  }
}

TEST(PatternPrompts, TestOnlyTheFirstWordAndDropTheRestOfTheLine) {
  Dialogue d("10.0.0.1 # the database\n  db.example.com trailing\n");
  EXPECT_EQ(promptIP(d.console, "IP: ", kHelp), "10.0.0.1");
  EXPECT_EQ(promptFQDN(d.console, "FQDN: ", kHelp), "db.example.com");
  EXPECT_TRUE(d.console.atEnd());
}

TEST(PatternPrompts, AskAgainUntilAnAnswerMatches) {
  Dialogue d("999.1.1.1\n\n1.1.1.1\n");
  EXPECT_EQ(promptIP(d.console, "IP: ", ""), "1.1.1.1");
  EXPECT_EQ(d.out.text,
            "IP: Invalid IP address. Please enter a valid IP address.\n\n"
            "IP: This field cannot be empty. Please provide a value.\n\nIP: ");
}

}  // namespace
