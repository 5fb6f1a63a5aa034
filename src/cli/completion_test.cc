#include "cli/completion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/test_tree.h"
#include "support/golden.h"

namespace cli {
namespace {

// Each case's words, then the reply, as the golden files hold them.
std::string replies(const TestTree& tree, const std::vector<std::vector<std::string>>& cases,
                    bool descriptions) {
  std::string text;
  for (const auto& words : cases) {
    text += "==";
    for (const auto& word : words) text += " [" + word + "]";
    text += "\n" + completionReply(tree.root, words, descriptions);
  }
  return text;
}

const std::filesystem::path kTestdata = CLI_TESTDATA;

TEST(CompletionReply, CommandsFlagsAndValues) {
  TestTree tree;
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a"},
      {"-q", "-o", "x", "z"},
      {"completion", ""},
      {"alpha", "--"},
      {"alpha", "-"},
      {"alpha", "--u"},
      // A path flag's value is left to the shell's file names; with "=" the shell keeps what
      // stands before the value.
      {"alpha", "-o", ""},
      {"alpha", "-qo", "ou"},
      {"-o", ""},
      {"alpha", "--out="},
      {"alpha", "--out=dir/a"},
      {"alpha", "-o="},
      {"alpha", "-qo=dir/"},
      {"--out=x="},
      // Free text is no file name: nothing at all is offered.
      {"alpha", "--username", ""},
      {"alpha", "--token", "s"},
      {"alpha", "--username="},
      {"alpha", "--token=s"},
      {"alpha", "-q="},
      {"alpha", "--bogus="},
      {"alpha", "-xo="},
      {"alpha", "-o", "x", ""},
      // "--" ends the flags, and the command words with them.
      {"alpha", "--", "-"},
      {"--", ""},
      {"-q", "--", "a"},
      {"alpha", "b"},
      {"airgap", ""},
      // Help's words name commands: every one it can explain, but not help itself.
      {"help", ""},
      {"help", "z"},
      {"-q", "help", "-o", "x", "i"},
      {"help", "completion", "f"},
      {"help", "alpha", ""},
      {"help", "airgap", ""},
      {"help", "h"},
      {"help", "--o"},
  };
  test_support::expectGolden(replies(tree, cases, true), kTestdata / "completion_reply.txt");
}

TEST(CompletionReply, WithoutDescriptions) {
  TestTree tree;
  test_support::expectGolden(replies(tree, {{"alpha", "--u"}, {"b"}, {"help", "b"}}, false),
                             kTestdata / "completion_reply_plain.txt");
}

TEST(CompletionScript, NamesTheProgramAndItsRequest) {
  TestTree tree;
  const char* registrations[] = {
      "\ncomplete -F __tool_complete tool\n", "\n    compdef _tool tool\n",
      "\ncomplete -c tool -f -a '(__tool_complete)'\n", "-CommandName 'tool' -ScriptBlock"};
  ASSERT_EQ(shells().size(), 4u);
  for (size_t i = 0; i < shells().size(); ++i) {
    const Shell& shell = shells()[i];
    std::string withDescriptions = completionScript(tree.root, shell, true);
    std::string without = completionScript(tree.root, shell, false);
    EXPECT_EQ(withDescriptions.find("@NAME@"), std::string::npos) << shell.name;
    EXPECT_EQ(withDescriptions.find("@REQUEST@"), std::string::npos) << shell.name;
    EXPECT_NE(withDescriptions.find(registrations[i]), std::string::npos) << shell.name;
    EXPECT_NE(withDescriptions.find(" __complete "), std::string::npos) << shell.name;
    EXPECT_EQ(withDescriptions.find("__completeNoDesc"), std::string::npos) << shell.name;
    EXPECT_NE(without.find("__completeNoDesc "), std::string::npos) << shell.name;
  }
}

}  // namespace
}  // namespace cli
