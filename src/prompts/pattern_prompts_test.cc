/*
 * Checks the pattern prompts end to end against a scripted Dialogue: the exact text each routine
 * prints for a refused, an empty and an accepted answer, with and without colour, and which
 * answers each answer form accepts. formCases feeds both acceptsAnswer and promptAnswerForm, and a
 * separate test requires every form in answerForms to have at least one accepted and one refused
 * case. The remaining tests fix that only the first word of a line is tested and that the question
 * repeats until an answer matches.
 */
#include "prompts/pattern_prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/testing/dialogue_fixture.h"
#include "prompts/answer_forms.h"
#include "settings/settings.h"

namespace {

using Routine = std::string (*)(Console&, std::string_view, std::string_view);

// Passed as the doc link; each refusal must be followed by exactly this line, so its text is
// compared verbatim.
constexpr std::string_view kHelp = "Visit [https://docs.example/x#y] for more info.";

// Built from the settings so the expected hints, refusals and cases follow whatever service domain
// the program uses.
const std::string aws(settings::awsServiceDomain);
const std::string gcp(settings::gcpServiceAccountDomain);
// An endpoint the cluster form accepts, used both as an accepted case and inside the expected hint
// and refusal.
const std::string kCluster = "https://ABCDEF0123456789.gr7.us-west-2.eks." + aws;

// One prompt routine and the exact output it must give for the question "Q".
struct Member {
  Routine routine;
  std::string prompt;   // as printed for the prompt text "Q"
  std::string refusal;  // the routine's own red message
};

// A prompt of plain "Q" means the routine's form has an empty hint; the others end in the form's
// example and ": ".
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

// One refused word, then end of input: each routine prints question, refusal, doc link and the
// question again, and then readAnswer finds nothing left and throws InputEnded.
TEST(PatternPrompts, PrintTheirHintAndTheirOwnRefusal) {
  for (const Member& m : kMembers) {
    for (bool colour : {false, true}) {
      Dialogue d("not-valid!\n", colour);
      EXPECT_THROW(m.routine(d.console, "Q", kHelp), InputEnded) << m.prompt;
      // With colour on, each line is wrapped in its colour's escape sequence and a reset before
      // the line feed; without it the bare text is printed.
      const std::string red = colour ? "\x1b[31m" + m.refusal + "\x1b[0m\n" : m.refusal + "\n";
      const std::string blue =
          colour ? "\x1b[34m" + std::string(kHelp) + "\x1b[0m\n" : std::string(kHelp) + "\n";
      EXPECT_EQ(d.out.text, m.prompt + red + blue + m.prompt);
    }
  }
}

// "\n  \n" gives two empty words, the second from blanks only, so promptNonEmpty refuses both and
// the form's own refusal never appears.
TEST(PatternPrompts, AnEmptyAnswerGetsTheEmptyFieldRefusalOnly) {
  for (const Member& m : kMembers) {
    Dialogue d("\n  \n");
    // With an empty doc link the blue line is empty, which is the second line feed in the expected
    // refusal.
    EXPECT_THROW(m.routine(d.console, "Q", ""), InputEnded);
    const std::string refusal = "This field cannot be empty. Please provide a value.\n\n";
    EXPECT_EQ(d.out.text, m.prompt + refusal + m.prompt + refusal + m.prompt);
  }
}

struct FormCase {
  AnswerFormID form;
  std::string answer;
  bool accepted;
};

// The accepted and refused answers of every answer form.
std::vector<FormCase> formCases() {
  // 63 letters is the longest label the FQDN form takes and 64 the longest role name; each with
  // one more character is a refused case.
  const std::string label63(63, 'a'), role64(64, 'r');
  std::vector<FormCase> cases = {
      {AnswerFormID::kIPv4, "10.0.0.1", true},
      {AnswerFormID::kIPv4, "255.255.255.255", true},
      {AnswerFormID::kIPv4, "010.001.000.255", true},
      {AnswerFormID::kIPv4, "999.999.999.999", false},
      {AnswerFormID::kIPv4, "256.1.1.1", false},
      {AnswerFormID::kIPv4, "1.1.1.300", false},
      {AnswerFormID::kIPv4, "1.2.3", false},
      {AnswerFormID::kIPv4, "1.2.3.4.5", false},
      {AnswerFormID::kIPv4, "1.2.3.4:80", false},
      {AnswerFormID::kIPv4, "10.0.0.0/8", false},
      {AnswerFormID::kIPv4, "1.2.3.1234", false},
      {AnswerFormID::kIPv4, "\xef\xbc\x91.2.3.4", false},

      {AnswerFormID::kEmail, "admin@example.com", true},
      {AnswerFormID::kEmail, "A.b+c%d_e-f@sub..Example.ORG", true},
      {AnswerFormID::kEmail, "a@b.c", false},
      {AnswerFormID::kEmail, "a@b.c1", false},
      {AnswerFormID::kEmail, "no-at.example.com", false},
      {AnswerFormID::kEmail, "a@b@c.com", false},

      {AnswerFormID::kFQDN, "example.com", true},
      {AnswerFormID::kFQDN, "Sub.EXAMPLE.com", true},
      {AnswerFormID::kFQDN, label63 + ".example.io", true},
      {AnswerFormID::kFQDN, "a-b.c.io", true},
      {AnswerFormID::kFQDN, "\xe2\x84\xaaube.example.com", true},  // the Kelvin sign folds to k
      {AnswerFormID::kFQDN, "\xc5\xbfub.example.com", true},       // the long s folds to s
      {AnswerFormID::kFQDN, "localhost", false},
      {AnswerFormID::kFQDN, "example.com.", false},
      {AnswerFormID::kFQDN, "-a.example.com", false},
      {AnswerFormID::kFQDN, "a-.example.com", false},
      {AnswerFormID::kFQDN, label63 + "a.example.io", false},
      {AnswerFormID::kFQDN, "a_b.example.com", false},
      {AnswerFormID::kFQDN, "example.c0m", false},
      {AnswerFormID::kFQDN, "example.co-m", false},
      {AnswerFormID::kFQDN, "example.Com", false},
      {AnswerFormID::kFQDN, "caf\xc3\xa9.example.com", false},

      {AnswerFormID::kOpenSearchEndpoint, "search-mydomain-abc123.us-west-2.es." + aws, true},
      {AnswerFormID::kOpenSearchEndpoint, "vpc-logs.eu-central-1.opensearch." + aws, true},
      {AnswerFormID::kOpenSearchEndpoint, "My_Domain.es." + aws, true},
      {AnswerFormID::kOpenSearchEndpoint, "search-x.us-west-2.es.example.com", false},
      {AnswerFormID::kOpenSearchEndpoint, "search-x.us-west-2.elastic." + aws, false},
      {AnswerFormID::kOpenSearchEndpoint, "search-x.es." + aws + "/", false},

      {AnswerFormID::kDatabaseHostName, "mydb.abc123xyz.us-west-2.rds." + aws, true},
      {AnswerFormID::kDatabaseHostName, "10.1.2.3", true},
      {AnswerFormID::kDatabaseHostName, "mydb.abc123xyz.us-west-2.rds." + aws + ":5432", false},
      {AnswerFormID::kDatabaseHostName, "999.1.1.1", false},
      {AnswerFormID::kDatabaseHostName, "mydb.example.com", false},

      {AnswerFormID::kACMARN, "arn:aws:acm:us-west-2:123456789012:certificate/abcd1234-5678-90ab",
       true},
      {AnswerFormID::kACMARN, "arn:aws:acm:US-west-2:123456789012:certificate/abcd1234", false},
      {AnswerFormID::kACMARN, "arn:aws:acm:us-west-2:123456789012:certificate/ABCD1234", false},
      {AnswerFormID::kACMARN, "arn:aws:acm:us-west-2:12345678901:certificate/abcd1234", false},

      {AnswerFormID::kIAMRoleARN, "arn:aws:iam::123456789012:role/SampleRole", true},
      {AnswerFormID::kIAMRoleARN, "arn:aws:iam::123456789012:role/" + role64, true},
      {AnswerFormID::kIAMRoleARN, "arn:aws:iam::123456789012:role/a@b+c=d,e.f_g-h", true},
      {AnswerFormID::kIAMRoleARN, "arn:aws:iam::123456789012:role/" + role64 + "r", false},
      {AnswerFormID::kIAMRoleARN, "arn:aws:iam::12345678901:role/R", false},
      {AnswerFormID::kIAMRoleARN, "arn:aws:iam::1234567890123:role/R", false},
      {AnswerFormID::kIAMRoleARN, "arn:aws:iam::123456789012:role/path/R", false},
      {AnswerFormID::kIAMRoleARN, "arn:aws:iam::12345678901\xd9\xa2:role/R", false},  // \d is ASCII
      {AnswerFormID::kIAMRoleARN, "ARN:aws:iam::123456789012:role/R", false},

      {AnswerFormID::kGKEServiceAccount, "installer@my-project.iam." + gcp, true},
      {AnswerFormID::kGKEServiceAccount, "a.b+c@p_1.iam." + gcp, true},
      {AnswerFormID::kGKEServiceAccount, "installer@my-project.iam.example.com", false},
      {AnswerFormID::kGKEServiceAccount, "installer@my-project.IAM." + gcp, false},
      {AnswerFormID::kGKEServiceAccount, "my-project.iam." + gcp, false},

      {AnswerFormID::kECREndpoint, "123456789012.dkr.ecr.us-west-2." + aws, true},
      {AnswerFormID::kECREndpoint, "12345678901.dkr.ecr.us-west-2." + aws, false},
      {AnswerFormID::kECREndpoint, "123456789012.dkr.ecr.us-west-2." + aws + "/repo", false},
      {AnswerFormID::kECREndpoint, "123456789012.dkr.ecr.US-WEST-2." + aws, false},

      {AnswerFormID::kEFSFileSystemID, "fs-0mq0c87h4889867g4", true},
      {AnswerFormID::kEFSFileSystemID, "fs-ABCDEF12", true},
      {AnswerFormID::kEFSFileSystemID, "fs-1234567", false},
      {AnswerFormID::kEFSFileSystemID, "fs-0mq0c87h4889867g45", false},
      {AnswerFormID::kEFSFileSystemID, "FS-12345678", false},

      {AnswerFormID::kClusterEndpoint, kCluster, true},
      {AnswerFormID::kClusterEndpoint, "https://abc-1.yl4.eu-west-1.eks." + aws, true},
      {AnswerFormID::kClusterEndpoint, "http://ABCDEF0123456789.gr7.us-west-2.eks." + aws, false},
      {AnswerFormID::kClusterEndpoint, "HTTPS://ABCDEF0123456789.gr7.us-west-2.eks." + aws, false},
      {AnswerFormID::kClusterEndpoint, kCluster + "/", false},
      {AnswerFormID::kClusterEndpoint, "https://ABCDEF0123456789.us-west-2.eks." + aws, false},

      {AnswerFormID::kSubnetID, "subnet-0a1b2c3d", true},
      {AnswerFormID::kSubnetID, "subnet-0123456789abcdef0", true},
      {AnswerFormID::kSubnetID, "subnet-0A1B2C3D", false},
      {AnswerFormID::kSubnetID, "subnet-0a1b2c3", false},
      {AnswerFormID::kSubnetID, "sg-0a1b2c3d", false},
  };
  // Every setting character matches only itself: a dot of the domain is no wildcard.
  std::string domainWithoutDots = aws;
  // Replacing each dot by X keeps the domain's length, so these cases differ from accepted answers
  // only where a dot must match a dot.
  std::replace(domainWithoutDots.begin(), domainWithoutDots.end(), '.', 'X');
  cases.push_back({AnswerFormID::kOpenSearchEndpoint, "search-x.es." + domainWithoutDots, false});
  cases.push_back({AnswerFormID::kDatabaseHostName, "mydb.rds." + domainWithoutDots, false});
  cases.push_back(
      {AnswerFormID::kClusterEndpoint, "https://a.b.c.eks." + domainWithoutDots, false});
  return cases;
}

// Each case through the form's test, and, for a form a prompt asks alone, through its prompt:
// the answer returned as typed after the question and hint, or the form's own refusal.
TEST(PatternPrompts, AcceptOrRefuse) {
  for (const FormCase& c : formCases()) {
    const AnswerForm& form = answerForm(c.form);
    SCOPED_TRACE(std::string(form.name) + " \"" + c.answer + "\"");
    EXPECT_EQ(acceptsAnswer(form, c.answer), c.accepted);
    // An empty refusal marks a form no prompt asks alone; its cases stop after the acceptsAnswer
    // check.
    if (form.refusal.empty()) continue;
    // One line of input only: an accepted answer returns at once, while a refused one leads back
    // to promptNonEmpty, which finds the input ended.
    Dialogue d(c.answer + "\n");
    const std::string prompt = "Q" + form.hint;
    if (c.accepted) {
      EXPECT_EQ(promptAnswerForm(d.console, c.form, "Q", kHelp), c.answer);
      // Nothing but the question and hint may be printed for an accepted answer.
      EXPECT_EQ(d.out.text, prompt);
    } else {
      EXPECT_THROW(promptAnswerForm(d.console, c.form, "Q", kHelp), InputEnded);
      // The Dialogue is made without the colour argument, so the refusal and help lines are
      // expected bare.
      EXPECT_EQ(d.out.text, prompt + form.refusal + "\n" + std::string(kHelp) + "\n" + prompt);
    }
  }
}

// A new form cannot go without cases: each needs an answer it takes and one it refuses.
TEST(PatternPrompts, EveryFormHasAnAcceptedAndARefusedCase) {
  // Relies on answerForms listing every form, so a form added there fails this test until
  // formCases has both kinds of case for it.
  const std::vector<FormCase> cases = formCases();
  for (const AnswerForm& form : answerForms()) {
    for (bool accepted : {true, false}) {
      EXPECT_TRUE(std::any_of(
          cases.begin(), cases.end(),
          [&](const FormCase& c) { return c.form == form.id && c.accepted == accepted; }))
          << form.name << " has no " << (accepted ? "accepted" : "refused") << " case";
    }
  }
}

TEST(PatternPrompts, TestOnlyTheFirstWordAndDropTheRestOfTheLine) {
  Dialogue d("10.0.0.1 # the database\n  db.example.com trailing\n");
  EXPECT_EQ(promptIP(d.console, "IP: ", kHelp), "10.0.0.1");
  EXPECT_EQ(promptFQDN(d.console, "FQDN: ", kHelp), "db.example.com");
  // atEnd after two reads shows that each read consumed its whole line.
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
