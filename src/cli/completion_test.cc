#include "cli/completion.h"

#include <gtest/gtest.h>

#include "cli/test_tree.h"

namespace cli {
namespace {

TEST(CompletionReply, CommandsFlagsAndValues) {
  TestTree tree;
  const struct {
    std::vector<std::string> words;
    std::string reply;
  } cases[] = {
      {{},
       "alpha\tAlpha things\nbeta\tBeta things\ncompletion\tGenerate the autocompletion script "
       "for the specified shell\nhelp\tHelp about any command\ninfo\tShow info\nzeta\tZeta "
       "things\n:nofiles\n"},
      {{"a"}, "alpha\tAlpha things\n:nofiles\n"},
      {{"-q", "-o", "x", "z"}, "zeta\tZeta things\n:nofiles\n"},
      {{"completion", ""},
       "bash\tGenerate the autocompletion script for bash\nfish\tGenerate the autocompletion "
       "script for fish\npowershell\tGenerate the autocompletion script for powershell\nzsh\t"
       "Generate the autocompletion script for zsh\n:nofiles\n"},
      {{"alpha", "--"},
       "--help\thelp for alpha\n--out\tWhere to write\n--quiet\tSay less\n--token\tAccess "
       "token\n--username\tUser name\n:nofiles\n"},
      {{"alpha", "-"},
       "--help\thelp for alpha\n-h\thelp for alpha\n--out\tWhere to write\n-o\tWhere to write\n"
       "--quiet\tSay less\n-q\tSay less\n--token\tAccess token\n--username\tUser name\n:nofiles\n"},
      {{"alpha", "--u"}, "--username\tUser name\n:nofiles\n"},
      // A path flag's value is left to the shell's file names; with "=" the shell keeps what
      // stands before the value.
      {{"alpha", "-o", ""}, ":files\n"},
      {{"alpha", "-qo", "ou"}, ":files\n"},
      {{"-o", ""}, ":files\n"},
      {{"alpha", "--out="}, ":files --out=\n"},
      {{"alpha", "--out=dir/a"}, ":files --out=\n"},
      {{"alpha", "-o="}, ":files -o=\n"},
      {{"alpha", "-qo=dir/"}, ":files -qo=\n"},
      {{"--out=x="}, ":files --out=\n"},
      // Free text is no file name: nothing at all is offered.
      {{"alpha", "--username", ""}, ":nofiles\n"},
      {{"alpha", "--token", "s"}, ":nofiles\n"},
      {{"alpha", "--username="}, ":nofiles\n"},
      {{"alpha", "--token=s"}, ":nofiles\n"},
      {{"alpha", "-q="}, ":nofiles\n"},
      {{"alpha", "--bogus="}, ":nofiles\n"},
      {{"alpha", "-xo="}, ":nofiles\n"},
      {{"alpha", "-o", "x", ""}, ":nofiles\n"},
      // "--" ends the flags, and the command words with them.
      {{"alpha", "--", "-"}, ":nofiles\n"},
      {{"--", ""}, ":nofiles\n"},
      {{"-q", "--", "a"}, ":nofiles\n"},
      {{"alpha", "b"}, ":nofiles\n"},
      {{"airgap", ""}, ":nofiles\n"},
      // Help's words name commands: every one it can explain, but not help itself.
      {{"help", ""},
       "alpha\tAlpha things\nbeta\tBeta things\ncompletion\tGenerate the autocompletion script "
       "for the specified shell\ninfo\tShow info\nzeta\tZeta things\n:nofiles\n"},
      {{"help", "z"}, "zeta\tZeta things\n:nofiles\n"},
      {{"-q", "help", "-o", "x", "i"}, "info\tShow info\n:nofiles\n"},
      {{"help", "completion", "f"},
       "fish\tGenerate the autocompletion script for fish\n:nofiles\n"},
      {{"help", "alpha", ""}, ":nofiles\n"},
      {{"help", "airgap", ""}, ":nofiles\n"},
      {{"help", "h"}, ":nofiles\n"},
      {{"help", "--o"}, "--out\tWhere to write\n:nofiles\n"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& word : c.words) label += "[" + word + "]";
    EXPECT_EQ(completionReply(tree.root, c.words, true), c.reply) << label;
  }
}

TEST(CompletionReply, WithoutDescriptions) {
  TestTree tree;
  EXPECT_EQ(completionReply(tree.root, {"alpha", "--u"}, false), "--username\n:nofiles\n");
  EXPECT_EQ(completionReply(tree.root, {"b"}, false), "beta\n:nofiles\n");
  EXPECT_EQ(completionReply(tree.root, {"help", "b"}, false), "beta\n:nofiles\n");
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
