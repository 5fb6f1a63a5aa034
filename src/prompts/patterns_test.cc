#include "prompts/patterns.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <string>
#include <vector>

#include "prompts/answer_forms.h"
#include "settings/settings.h"

namespace {

const std::string aws(settings::awsServiceDomain);
const std::string gcp(settings::gcpServiceAccountDomain);

// Accepted answers from which the edits below start: every form's example, and a few that reach
// where the examples do not (folding letters, the other OpenSearch domain, more of the characters
// the classes admit).
std::vector<std::string> acceptedSeeds() {
  std::vector<std::string> seeds = {
      "\xe2\x84\xaaube.\xc5\xbf.example.com",
      "vpc-logs.eu-central-1.opensearch." + aws,
      "arn:aws:acm:us-west-2:123456789012:certificate/abcd1234-5678-90ab",
      "arn:aws:iam::123456789012:role/a@b+c=d,e.f_g-h",
      "installer@my-project.iam." + gcp,
  };
  for (const AnswerForm& form : answerForms()) seeds.push_back(form.example);
  return seeds;
}

// Bytes that sit on the patterns' borders: the terminator, line ends, separators, both cases,
// digits, and the lead and continuation bytes of the two letters that fold into [a-z].
constexpr char kBorderBytes[] = "\0\n\r .-_:/@+azA0Z9\x80\xbf\xc5\xe2\x84\xaa\xff";
const std::string kEditBytes(kBorderBytes, sizeof kBorderBytes - 1);

void expectAgreement(const AnswerForm& form, const RE2& re, const std::string& answer) {
  EXPECT_EQ(form.matches(answer), RE2::PartialMatch(answer, re))
      << form.name << " on \"" << answer << "\" (" << answer.size() << " bytes)";
}

}  // namespace

TEST(Patterns, EachFormAcceptsItsExampleInBothItsMatcherAndRE2) {
  for (const AnswerForm& form : answerForms()) {
    const RE2 re(form.reference);
    ASSERT_TRUE(re.ok()) << form.reference;
    EXPECT_TRUE(form.matches(form.example)) << form.name << " refuses " << form.example;
    EXPECT_TRUE(RE2::PartialMatch(form.example, re)) << form.name << " refuses " << form.example;
    EXPECT_EQ(&answerForm(form.id), &form) << form.name;
  }
}

// Every single-byte deletion, duplication, substitution and insertion of the border bytes, and
// every insertion of a folding letter, in every seed: the generated automaton and RE2 agree.
TEST(Patterns, AgreeWithTheirRE2PatternsOnEveryEditOfTheSeeds) {
  for (const AnswerForm& form : answerForms()) {
    const RE2 re(form.reference);
    ASSERT_TRUE(re.ok()) << form.reference;
    for (const std::string& seed : acceptedSeeds()) {
      expectAgreement(form, re, seed);
      for (size_t i = 0; i <= seed.size(); ++i) {
        if (i < seed.size()) {
          expectAgreement(form, re, std::string(seed).erase(i, 1));
          expectAgreement(form, re, std::string(seed).insert(i, 1, seed[i]));
        }
        for (char byte : kEditBytes) {
          if (i < seed.size()) expectAgreement(form, re, std::string(seed).replace(i, 1, 1, byte));
          expectAgreement(form, re, std::string(seed).insert(i, 1, byte));
        }
        expectAgreement(form, re, std::string(seed).insert(i, "\xe2\x84\xaa"));
        expectAgreement(form, re, std::string(seed).insert(i, "\xc5\xbf"));
      }
    }
  }
}

TEST(Patterns, BoundedRepetitionsMatchUpToTheirLimitsOnly) {
  struct Case {
    bool (*matches)(const std::string&);
    std::string answer;
    bool accepted;
  };
  const std::string arn = "arn:aws:iam::123456789012:role/";
  const Case cases[] = {
      {matchesFQDN, std::string(63, 'a') + ".io", true},
      {matchesFQDN, std::string(64, 'a') + ".io", false},
      {matchesIAMRoleARN, arn + std::string(64, 'r'), true},
      {matchesIAMRoleARN, arn + std::string(65, 'r'), false},
      {matchesEFSFileSystemID, "fs-" + std::string(17, '0'), true},
      {matchesEFSFileSystemID, "fs-" + std::string(18, '0'), false},
      {matchesSubnetID, "subnet-" + std::string(7, 'a'), false},
      {matchesIPv4Form, "1.2.3.1234", false},
      {matchesEmail, std::string("admin@example.com\0", 18), false},
      {matchesEmail, "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.matches(c.answer), c.accepted) << c.answer;
}
