// Every routine that must have an answer, at the end of its input: a last line without a line
// feed still answers, and input that ends before an accepted answer throws InputEnded instead of
// asking for ever.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "console/testing/dialogue_fixture.h"
#include "prompts/certificate_prompts.h"
#include "prompts/prompts.h"

namespace {

constexpr std::string_view kHelp = "Visit [https://docs.example/x#y] for more info.";

std::string red(std::string_view text) { return "\x1b[31m" + std::string(text) + "\x1b[0m\n"; }

using Ask = std::function<std::string(Console&)>;

const Ask askBool = [](Console& console) {
  return promptBool(console, "Q?", kHelp) ? std::string("true") : std::string("false");
};
const Ask askNonEmpty = [](Console& console) { return promptNonEmpty(console, "Name: ", kHelp); };
const Ask askPassword = [](Console& console) { return promptPassword(console, "Password: "); };
const Ask askSubnets = [](Console& console) {
  std::string joined;
  for (const std::string& id : promptMultipleValues(console, "Subnets", kHelp)) joined += id + ";";
  return joined;
};
const Ask askCertificate = [](Console& console) {
  TrustStore trust;
  return promptBase64Cert(console, "Certificate: ", "ctl.example.com", trust);
};
const Ask askKey = [](Console& console) { return promptBase64Key(console, "Key: "); };

struct Case {
  const char* routine;
  Ask ask;
  std::string input;
  /// The answer returned; none when the routine throws InputEnded.
  std::optional<std::string> answer;
  /// What the routine printed, when the case pins it (colour is on).
  std::optional<std::string> printed;
};

TEST(EndOfInput, AnswersFromTheLastLineOrEndsTheRoutine) {
  const Case cases[] = {
      {"promptBool", askBool, "yes", "true"},
      {"promptBool", askBool, ""},
      {"promptBool", askBool, "maybe\n"},
      {"promptBool", askBool, "maybe\n\n"},
      {"promptBool", askBool, "   "},

      {"promptNonEmpty", askNonEmpty, "value", "value"},
      {"promptNonEmpty", askNonEmpty, ""},
      {"promptNonEmpty", askNonEmpty, "\n"},
      {"promptNonEmpty", askNonEmpty, "\n\n  "},

      {"promptPassword", askPassword, "final", "ZmluYWw="},
      {"promptPassword", askPassword, ""},
      {"promptPassword", askPassword, "  \n"},

      {"promptMultipleValues", askSubnets, ""},
      {"promptMultipleValues", askSubnets, "bad\n"},

      {"promptBase64Cert", askCertificate, "not base64!\n", std::nullopt,
       "Certificate: " +
           red("Invalid base64 input. Please provide a valid base64 encoded string.") +
           "Certificate: "},
      {"promptBase64Key", askKey, "", std::nullopt, "Key: "},
  };
  for (const Case& c : cases) {
    Dialogue d(c.input, true);
    if (c.answer) {
      EXPECT_EQ(c.ask(d.console), *c.answer) << c.routine << " on \"" << c.input << "\"";
    } else {
      EXPECT_THROW(c.ask(d.console), InputEnded) << c.routine << " on \"" << c.input << "\"";
    }
    if (c.printed) {
      EXPECT_EQ(d.out.text, *c.printed) << c.routine << " on \"" << c.input << "\"";
    }
  }
}

}  // namespace
