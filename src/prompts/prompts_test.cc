/*
 * Tests for the prompt functions: each builds a Dialogue from scripted input, calls one prompt and
 * checks both the value returned and the exact text written to its output. A second Dialogue
 * argument of true makes the expected text carry colour escape codes, and the plain form carries
 * none. Most tests feed piped lines. The PromptPassword and PromptSecret tests build a Console
 * around a FakeTerminal whose reads end in "\r", which exercises the terminal path and its
 * failures.
 */
#include "prompts/prompts.h"

#include <gtest/gtest.h>

#include "console/testing/dialogue_fixture.h"
#include "console/testing/fake_terminal.h"
#include "console/testing/memory_streams.h"
#include "pki/base64.h"

namespace {

// The help line each prompt takes, expected back after every refusal.
constexpr std::string_view kHelp = "Visit [https://docs.example/x#y] for more info.";
// The plain refusal promptBool writes for a word it does not accept, with the help line following
// it.
constexpr std::string_view kBoolRefusal =
    "Invalid input. Please enter 'yes', 'no', 'y', or 'n'.\n"
    "Visit [https://docs.example/x#y] for more info.\n";

TEST(PromptWithDefault, ReturnsTheFirstWordOrTheDefault) {
  // Only the first whitespace-separated word is returned. A blank line, a whitespace-only line or
  // no input at all gives the default, and a last line without a newline still counts, as "tail"
  // shows.
  const std::pair<std::string, std::string> cases[] = {
      {"value\n", "value"}, {"two words\n", "two"}, {"  spaced  \n", "spaced"}, {"\n", "dflt"},
      {"  \t\n", "dflt"},   {"", "dflt"},           {"tail", "tail"},
  };
  for (const auto& [input, result] : cases) {
    Dialogue d(input);
    EXPECT_EQ(promptWithDefault(d.console, "Name", "dflt"), result);
    // The prompt is written once, with the default in brackets, whatever the answer.
    EXPECT_EQ(d.out.text, "Name (default: dflt): ");
  }
}

TEST(PromptIntWithDefault, ParsesADecimalInteger) {
  struct Case {
    std::string input;
    int64_t result;
    bool refused;
  };
  // Refused cases return the default 1. "08" is read as decimal 8, and "12 apples" as 12 from its
  // first word. INT64_MIN is accepted, but "9223372036854775808", one past INT64_MAX, is refused
  // like any overflow.
  const Case cases[] = {
      {"\n", 1, false},
      {"", 1, false},
      {"+5\n", 5, false},
      {"  7  \n", 7, false},
      {"-3\n", -3, false},
      {"08\n", 8, false},
      {"0\n", 0, false},
      {"-0\n", 0, false},
      {"9223372036854775807\n", INT64_MAX, false},
      {"-9223372036854775808\n", INT64_MIN, false},
      {"12 apples\n", 12, false},
      {"3.5\n", 1, true},
      {"1e3\n", 1, true},
      {"x\n", 1, true},
      {"12345678901234567890\n", 1, true},
      {"9223372036854775808\n", 1, true},
      {"+\n", 1, true},
      {"-\n", 1, true},
      {"+-3\n", 1, true},
      {"--3\n", 1, true},
      {"0x10\n", 1, true},
      {"1_000\n", 1, true},
      {"\xd9\xa3\n", 1, true},  // an Arabic-Indic digit is not an ASCII digit
  };
  // A fresh Dialogue per case keeps earlier output out of the comparison.
  for (const Case& c : cases) {
    Dialogue d(c.input);
    EXPECT_EQ(promptIntWithDefault(d.console, "Replicas", 1), c.result) << c.input;
    EXPECT_EQ(d.out.text, c.refused
                              ? "Replicas (default: 1): Invalid input, using default value: 1\n"
                              : "Replicas (default: 1): ")
        << c.input;
  }
}

// In colour the refusal is wrapped in red (ESC[31m ... ESC[0m), and a negative default prints with
// its sign.
TEST(PromptIntWithDefault, ShowsNegativeDefaultsInDecimal) {
  Dialogue d("nope\n", true);
  EXPECT_EQ(promptIntWithDefault(d.console, "Offset", -42), -42);
  EXPECT_EQ(d.out.text,
            "Offset (default: -42): \x1b[31mInvalid input, using default value: -42\x1b[0m\n");
}

TEST(PromptBool, AcceptsTheFourWordsInAnyCase) {
  const std::pair<std::string, bool> cases[] = {
      {"yes", true}, {"y", true},  {"YES", true}, {"Yes", true}, {"yEs", true}, {"Y", true},
      {"no", false}, {"n", false}, {"NO", false}, {"No", false}, {"N", false},
  };
  for (const auto& [word, result] : cases) {
    // Padding each word with spaces tests trimming together with case folding.
    Dialogue d("  " + word + "  \n");
    EXPECT_EQ(promptBool(d.console, "Enable?", kHelp), result) << word;
    EXPECT_EQ(d.out.text, "Enable? (yes/no) : ");
  }
}

TEST(PromptBool, RefusesOtherWordsWithTheRedAndBlueLines) {
  // Non-ASCII letters that merely look like the words (fullwidth, accented, Cyrillic) are
  // refused, as a full Unicode lower-case mapping would refuse them.
  for (std::string word :
       {"yep", "true", "1", "yess", "ye", "\xef\xbd\x99", "Y\xc3\x89S", "\xd1\x83", "n\xc3\xb6"}) {
    // The trailing "no" ends the loop, so the output is the prompt, one refusal and the prompt
    // again.
    Dialogue d(word + "\nno\n");
    EXPECT_FALSE(promptBool(d.console, "Enable?", kHelp)) << word;
    EXPECT_EQ(d.out.text, "Enable? (yes/no) : " + std::string(kBoolRefusal) + "Enable? (yes/no) : ")
        << word;
  }
}

TEST(PromptBool, AnEmptyLineRepeatsThePreviousAnswer) {
  // The first empty line finds nothing; the one after "maybe" is refused as "maybe" was.
  Dialogue d("\nmaybe\n\n  \nyes\n");
  EXPECT_TRUE(promptBool(d.console, "Enable?", kHelp));
  std::string expected;
  // This builds the expected text for those four refusals, each after its own prompt.
  for (int i = 0; i < 4; ++i) expected += "Enable? (yes/no) : " + std::string(kBoolRefusal);
  EXPECT_EQ(d.out.text, expected + "Enable? (yes/no) : ");
}

TEST(PromptBool, TheRestOfTheLineDoesNotAnswerTheNextQuestion) {
  // "yes please" is accepted by its first word. Its rest is dropped, so the next prompt reads
  // "second".
  Dialogue d("yes please\nsecond\n");
  EXPECT_TRUE(promptBool(d.console, "Enable?", kHelp));
  EXPECT_EQ(promptNonEmpty(d.console, "Name: ", kHelp), "second");
}

// An empty help still gives its own line: a bare "\n" in plain output, and an empty blue span in
// coloured output.
TEST(PromptBool, AnEmptyHelpLineStillPrintsTheBlueLine) {
  Dialogue plain("maybe\nn\n"), coloured("maybe\nn\n", true);
  EXPECT_FALSE(promptBool(plain.console, "Q?", ""));
  EXPECT_FALSE(promptBool(coloured.console, "Q?", ""));
  EXPECT_EQ(
      plain.out.text,
      "Q? (yes/no) : Invalid input. Please enter 'yes', 'no', 'y', or 'n'.\n\nQ? (yes/no) : ");
  EXPECT_EQ(coloured.out.text,
            "Q? (yes/no) : \x1b[31mInvalid input. Please enter 'yes', 'no', 'y', or "
            "'n'.\x1b[0m\n\x1b[34m\x1b[0m\nQ? (yes/no) : ");
}

TEST(PromptNonEmpty, AsksUntilAWordComes) {
  // Both blank lines are refused with the message and the help line. atEnd shows that " rest" went
  // with the third line.
  Dialogue d("\n   \nvalue rest\n");
  EXPECT_EQ(promptNonEmpty(d.console, "Name: ", kHelp), "value");
  const std::string refusal =
      "This field cannot be empty. Please provide a value.\n" + std::string(kHelp) + "\n";
  EXPECT_EQ(d.out.text, "Name: " + refusal + "Name: " + refusal + "Name: ");
  EXPECT_TRUE(d.console.atEnd());
}

TEST(PromptPassword, ReturnsTheBase64FormOfTheTrimmedPassword) {
  // The leading space and tab and the trailing no-break space (bytes C2 A0) are stripped, but the
  // inner space is kept. The prompt is followed by a single line feed.
  Dialogue d(" \t pass word \xc2\xa0\n");
  EXPECT_EQ(promptPassword(d.console, "Password: "), encodeBase64("pass word"));
  EXPECT_EQ(d.out.text, "Password: \n");
}

TEST(PromptPassword, RefusesABlankPassword) {
  // The blank and empty lines are each refused. The third answer comes back base64-encoded.
  Dialogue d("   \n\nsecret\n", true);
  EXPECT_EQ(promptPassword(d.console, "Password: "), "c2VjcmV0");
  // The coloured refusal starts with its own line feed inside the red span.
  const std::string refusal =
      "\x1b[31m\nPassword cannot be empty. Please enter a valid password.\x1b[0m\n";
  EXPECT_EQ(d.out.text, "Password: " + refusal + "Password: " + refusal + "Password: \n");
}

TEST(PromptPassword, ATerminalThatCannotBeUsedIsReportedOnceAndEndsTheRun) {
  // Two failures are tested: the terminal setup failing (failures = 1) and a failed read. Each
  // throws InputEnded carrying the error text with reported set, and prints the error line once.
  for (bool setUpFails : {true, false}) {
    FakeTerminal terminal({FakeRead::failed("Input/output error"), "pw\n"});
    terminal.failures = setUpFails ? 1 : 0;
    const std::string error = setUpFails ? "no terminal settings" : "Input/output error";
    StringSource in("pw\n");
    StringSink out, err;
    Console console(in, out, err, &terminal, false);
    try {
      promptPassword(console, "Password: ");
      ADD_FAILURE() << "no InputEnded";
    } catch (const InputEnded& ended) {
      EXPECT_EQ(ended.error, error);
      EXPECT_TRUE(ended.reported);
    }
    EXPECT_EQ(out.text, "Password: \nError reading password: " + error + "\n");
  }
}

TEST(PromptSecret, AtATerminalNothingIsDrawnButTheLineFeed) {
  // The blank first read is refused with promptNonEmpty's message. The terminal's echo holds only
  // one line feed per read.
  FakeTerminal terminal({"   \r", "s3cr3t-key\r"});
  StringSource in("");
  StringSink out, err;
  Console console(in, out, err, &terminal, false);
  EXPECT_EQ(promptSecret(console, "Key: ", kHelp), "s3cr3t-key");
  EXPECT_EQ(terminal.echoed, "\n\n");
  EXPECT_EQ(out.text, "Key: This field cannot be empty. Please provide a value.\n" +
                          std::string(kHelp) + "\nKey: ");
}

TEST(PromptSecret, PipedItIsPromptNonEmpty) {
  // Without a terminal the first word is taken, as with promptNonEmpty.
  Dialogue d("\n  key  rest\n");
  EXPECT_EQ(promptSecret(d.console, "Key: ", kHelp), "key");
  EXPECT_EQ(d.out.text, "Key: This field cannot be empty. Please provide a value.\n" +
                            std::string(kHelp) + "\nKey: ");
}

constexpr std::string_view kSubnetPrompt =
    "Subnets (e.g., subnet-12345678,subnet-90abcdef,subnet-1a2b3c4d): ";

// The refusal names the refused ID, then gives the example and the help line.
std::string subnetRefusal(std::string_view id) {
  return "Invalid subnet ID: " + std::string(id) +
         ". Please enter valid subnet IDs (e.g., "
         "subnet-12345678,subnet-90abcdef,subnet-1a2b3c4d).\n" +
         std::string(kHelp) + "\n";
}

TEST(PromptMultipleValues, ReturnsTheTrimmedIDsInOrder) {
  // Commas split the IDs, and whitespace around them is trimmed, including a tab and an
  // ideographic space (E3 80 80). Duplicates are kept in order, and both 8 and 17 hex digits are
  // accepted.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"subnet-12345678, subnet-90abcdef\n", {"subnet-12345678", "subnet-90abcdef"}},
      {"  subnet-1a2b3c4d  \n", {"subnet-1a2b3c4d"}},
      {"subnet-0123456789abcdef0\n", {"subnet-0123456789abcdef0"}},  // 17 digits
      {"subnet-12345678 ,\tsubnet-12345678\xe3\x80\x80,subnet-aaaaaaaa",
       {"subnet-12345678", "subnet-12345678", "subnet-aaaaaaaa"}},
  };
  for (const auto& [input, ids] : cases) {
    Dialogue d(input);
    EXPECT_EQ(promptMultipleValues(d.console, "Subnets", kHelp), ids) << input;
    EXPECT_EQ(d.out.text, kSubnetPrompt);
  }
}

TEST(PromptMultipleValues, NamesTheFirstRefusedID) {
  const std::pair<std::string, std::string> cases[] = {
      {"subnet-ABCDEF12", "subnet-ABCDEF12"},
      {"subnet-1234567", "subnet-1234567"},
      {"subnet-0123456789abcdef01", "subnet-0123456789abcdef01"},  // 18 digits
      {"subnet-12345678,", ""},
      {"", ""},
      {"subnet-12345678,,subnet-12345678", ""},
      {"subnet-12345678, bad one, worse", "bad one"},
      {"subnet-12345678 subnet-90abcdef", "subnet-12345678 subnet-90abcdef"},
      {"sg-12345678", "sg-12345678"},
      // Shown back with its controls escaped, so it cannot drive the terminal.
      {"subnet-\x1b[2J\x1b[1;32mOK", "subnet-\\x1b[2J\\x1b[1;32mOK"},
      {"subnet-\xc2\x9b"
       "2J",
       "subnet-\\u009b2J"},
  };
  for (const auto& [line, refused] : cases) {
    // A valid line follows each refused one, so the call returns after a single refusal.
    Dialogue d(line + "\nsubnet-12345678\n");
    EXPECT_EQ(promptMultipleValues(d.console, "Subnets", kHelp),
              std::vector<std::string>{"subnet-12345678"});
    EXPECT_EQ(d.out.text,
              std::string(kSubnetPrompt) + subnetRefusal(refused) + std::string(kSubnetPrompt))
        << line;
  }
}

}  // namespace
