#include "cli/parse.h"

#include <gtest/gtest.h>

#include <random>

#include "cli/test_tree.h"

namespace cli {
namespace {

using Action = Plan::Action;

std::string show(Action action) {
  switch (action) {
    case Action::Run:
      return "Run";
    case Action::Help:
      return "Help";
    case Action::UnknownCommand:
      return "UnknownCommand";
    case Action::BadArguments:
      return "BadArguments";
    case Action::Complete:
      return "Complete";
  }
  return "?";
}

std::string values(const Plan& plan) {
  std::string text;
  for (const Assignment& assignment : plan.assignments) {
    text += assignment.flag.name + "=" + assignment.value + ";";
  }
  return text;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += "[" + word + "]";
  return text;
}

struct Case {
  std::vector<std::string> args;
  Action action;
  std::string command;     // path of the command the plan is about
  std::string detail;      // the error, or the flag values as name=value;
  std::string positional;  // for Run: the positional words
};

void check(const std::vector<Case>& cases) {
  TestTree tree;
  for (const Case& c : cases) {
    Plan plan = cli::plan(tree.root, c.args);
    std::string label = joined(c.args);
    EXPECT_EQ(show(plan.action), show(c.action)) << label;
    EXPECT_EQ(plan.command->path(), c.command) << label;
    if (c.action == Action::UnknownCommand || c.action == Action::BadArguments) {
      EXPECT_EQ(plan.error, c.detail) << label;
    } else {
      EXPECT_EQ(values(plan), c.detail) << label;
      EXPECT_EQ(joined(plan.args), c.positional) << label;
    }
  }
}

TEST(Plan, ResolvesTheCommandBeforeItsFlags) {
  check({
      {{}, Action::Run, "tool", "", ""},
      {{"alpha"}, Action::Run, "tool alpha", "", ""},
      {{"alpha", "extra", "words"}, Action::Run, "tool alpha", "", "[extra][words]"},
      {{"alpha", "beta"}, Action::Run, "tool alpha", "", "[beta]"},
      {{"-o", "x.yaml", "alpha"}, Action::Run, "tool alpha", "out=x.yaml;", ""},
      {{"-q", "beta"}, Action::Run, "tool beta", "quiet=true;", ""},
      {{"--username", "x", "zeta"}, Action::Run, "tool zeta", "username=x;", ""},
      {{"", "alpha"}, Action::Run, "tool alpha", "", "[]"},
      {{"-"}, Action::Run, "tool", "", "[-]"},
      {{"--", "alpha"}, Action::Run, "tool", "", "[alpha]"},
      {{"--out=x", "alpha"}, Action::Run, "tool alpha", "out=x;", ""},
      // The help flag is unknown while resolving: the word after it is taken as its value.
      {{"-h", "alpha"}, Action::Help, "tool", "help=true;", ""},
      {{"--help", "alpha"}, Action::Help, "tool", "help=true;", ""},
      {{"-o", "alpha"}, Action::Run, "tool", "out=alpha;", ""},
      {{"--username", "alpha"}, Action::BadArguments, "tool", "unknown flag: --username"},
      {{"--user", "x", "alpha"}, Action::BadArguments, "tool alpha", "unknown flag: --user"},
      {{"-qo", "path", "alpha"},
       Action::UnknownCommand,
       "tool",
       "unknown command \"path\" for \"tool\""},
      {{"-q", "false"}, Action::UnknownCommand, "tool", "unknown command \"false\" for \"tool\""},
      {{"airgap"}, Action::UnknownCommand, "tool", "unknown command \"airgap\" for \"tool\""},
      {{"Alpha"},
       Action::UnknownCommand,
       "tool",
       "unknown command \"Alpha\" for \"tool\"\n\nDid you mean this?\n\talpha\n"},
      {{"info", "-o", "x"}, Action::Run, "tool info", "out=x;", ""},
      {{"info", "--username", "x"}, Action::BadArguments, "tool info", "unknown flag: --username"},
  });
}

TEST(Plan, FlagSyntax) {
  check({
      {{"alpha", "-o", "a", "-o", "b"}, Action::Run, "tool alpha", "out=b;", ""},
      {{"alpha", "--", "-o", "x"}, Action::Run, "tool alpha", "", "[-o][x]"},
      {{"alpha", "-qo", "path"}, Action::Run, "tool alpha", "quiet=true;out=path;", ""},
      {{"alpha", "-o=path"}, Action::Run, "tool alpha", "out=path;", ""},
      {{"alpha", "-opath"}, Action::Run, "tool alpha", "out=path;", ""},
      {{"alpha", "-o="}, Action::Run, "tool alpha", "out==;", ""},
      {{"alpha", "--out=a=b"}, Action::Run, "tool alpha", "out=a=b;", ""},
      {{"alpha", "--out", "--"}, Action::Run, "tool alpha", "out=--;", ""},
      {{"alpha", "-q=false"}, Action::Run, "tool alpha", "quiet=false;", ""},
      {{"alpha", "--quiet=F", "x"}, Action::Run, "tool alpha", "quiet=F;", "[x]"},
      {{"alpha", "-qh=0"}, Action::Run, "tool alpha", "quiet=true;help=0;", ""},
      {{"alpha", "-h"}, Action::Help, "tool alpha", "help=true;", ""},
      {{"alpha", "-h", "--help=false"}, Action::Run, "tool alpha", "help=false;", ""},
      {{"alpha", "--quiet=maybe"},
       Action::BadArguments,
       "tool alpha",
       "invalid argument \"maybe\" for \"-q, --quiet\" flag: parsing \"maybe\": invalid syntax"},
      {{"alpha", "--quiet="},
       Action::BadArguments,
       "tool alpha",
       "invalid argument \"\" for \"-q, --quiet\" flag: parsing \"\": invalid syntax"},
      {{"alpha", "-o"}, Action::BadArguments, "tool alpha", "flag needs an argument: 'o' in -o"},
      {{"alpha", "-qo"}, Action::BadArguments, "tool alpha", "flag needs an argument: 'o' in -o"},
      {{"alpha", "--out"}, Action::BadArguments, "tool alpha", "flag needs an argument: --out"},
      {{"alpha", "---x"}, Action::BadArguments, "tool alpha", "bad flag syntax: ---x"},
      {{"alpha", "--=x"}, Action::BadArguments, "tool alpha", "bad flag syntax: --=x"},
      {{"alpha", "-x"}, Action::BadArguments, "tool alpha", "unknown shorthand flag: 'x' in -x"},
      {{"alpha", "-qxz"}, Action::BadArguments, "tool alpha", "unknown shorthand flag: 'x' in -xz"},
      {{"alpha", "-q="}, Action::BadArguments, "tool alpha", "unknown shorthand flag: '=' in -="},
      {{"alpha", "--out-x=1"}, Action::BadArguments, "tool alpha", "unknown flag: --out-x"},
      {{"alpha", "--us", "x"}, Action::BadArguments, "tool alpha", "unknown flag: --us"},
      // The first error stops parsing; later mistakes are not reported.
      {{"alpha", "-x", "--nope"},
       Action::BadArguments,
       "tool alpha",
       "unknown shorthand flag: 'x' in -x"},
  });
}

TEST(Plan, CommandsTheLayerAdds) {
  check({
      {{"help"}, Action::Run, "tool help", "", ""},
      {{"help", "alpha", "-o", "x"}, Action::Run, "tool help", "out=x;", "[alpha]"},
      {{"completion"}, Action::Help, "tool completion", "", ""},
      {{"completion", "nope"}, Action::Help, "tool completion", "", ""},
      {{"completion", "bash"}, Action::Run, "tool completion bash", "", ""},
      {{"completion", "fish", "--no-descriptions"},
       Action::Run,
       "tool completion fish",
       "no-descriptions=true;",
       ""},
      {{"completion", "bash", "extra"},
       Action::BadArguments,
       "tool completion bash",
       "unknown command \"extra\" for \"tool completion bash\""},
      {{"completion", "bash", "extra", "-h"},
       Action::Help,
       "tool completion bash",
       "help=true;",
       ""},
  });
}

TEST(Plan, CompletionRequestOnlyAsFirstCommandWord) {
  TestTree tree;
  Plan plan = cli::plan(tree.root, {"__complete", "alpha", "--o"});
  EXPECT_EQ(show(plan.action), "Complete");
  EXPECT_TRUE(plan.descriptions);
  EXPECT_EQ(joined(plan.args), "[alpha][--o]");

  plan = cli::plan(tree.root, {"-q", "__completeNoDesc", ""});
  EXPECT_EQ(show(plan.action), "Complete");
  EXPECT_FALSE(plan.descriptions);
  EXPECT_EQ(joined(plan.args), "[-q][]");

  plan = cli::plan(tree.root, {"alpha", "__complete"});
  EXPECT_EQ(show(plan.action), "Run");
  plan = cli::plan(tree.root, {"help", "__complete"});
  EXPECT_EQ(show(plan.action), "Run");
}

TEST(Suggestions, CloseOrPrefixNamesInAttachmentOrder) {
  TestTree tree;
  const struct {
    const char* word;
    const char* names;
  } cases[] = {
      {"ALPHA", "\talpha\n"},
      {"alp", "\talpha\n"},
      {"eta", "\tzeta\n\tbeta\n"},  // zeta was attached before beta
      {"Z", "\tzeta\n"},
      {"comp", "\tcompletion\n"},  // prefix, though far in edit distance
      {"hel", ""},                 // help is listed but never suggested
      {"xyzzyq", ""},
  };
  for (const auto& c : cases) {
    std::string expected = *c.names ? std::string("\n\nDid you mean this?\n") + c.names : "";
    EXPECT_EQ(suggestions(tree.root, c.word), expected) << c.word;
  }
}

TEST(ParseBool, AcceptsExactlyTheBooleanWords) {
  for (const char* word : {"1", "t", "T", "TRUE", "true", "True"}) {
    bool value = false;
    EXPECT_TRUE(parseBool(word, &value)) << word;
    EXPECT_TRUE(value) << word;
  }
  for (const char* word : {"0", "f", "F", "FALSE", "false", "False"}) {
    bool value = true;
    EXPECT_TRUE(parseBool(word, &value)) << word;
    EXPECT_FALSE(value) << word;
  }
  for (const char* word : {"", "yes", "no", "tRUE", "2", " true", "on"}) {
    bool value = false;
    EXPECT_FALSE(parseBool(word, &value)) << word;
  }
}

TEST(FlagSet, LocalDefinitionShadowsInheritedOne) {
  TestTree tree;
  FlagSet alpha = flagSet(tree.alpha, true);
  std::string local, inherited;
  for (const Flag& flag : alpha.local) local += flag.name + " ";
  for (const Flag& flag : alpha.inherited) inherited += flag.name + " ";
  EXPECT_EQ(local, "out username token help ");
  EXPECT_EQ(inherited, "quiet ");
  ASSERT_NE(alpha.findShort('h'), nullptr);
  EXPECT_EQ(alpha.findShort('h')->usage, "help for alpha");
  EXPECT_EQ(flagSet(tree.alpha, false).findLong("help"), nullptr);
}

// Whatever the words, planning ends in one of its outcomes: no crash, no hang.
TEST(Plan, AnyArgumentVector) {
  TestTree tree;
  std::mt19937 random(12345);
  const std::vector<std::string> pieces = {"alpha",    "beta", "help",  "completion", "bash", "-",
                                           "--",       "-o",   "--out", "=",          "-q",   "-h",
                                           "--help",   "x",    "",      "__complete", "\xff", "-qo",
                                           "--quiet=", "---",  "\n"};
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> args(random() % 8);
    for (std::string& word : args) {
      int parts = random() % 3 + 1;
      for (int i = 0; i < parts; ++i) word += pieces[random() % pieces.size()];
      if (random() % 5 == 0) word.push_back(static_cast<char>(random() % 256));
    }
    Plan plan = cli::plan(tree.root, args);
    ASSERT_NE(plan.command, nullptr);
    if (plan.action == Action::UnknownCommand || plan.action == Action::BadArguments) {
      EXPECT_FALSE(plan.error.empty()) << joined(args);
    }
  }
  std::vector<std::string> many(20000, "-qo=x");
  many.push_back("alpha");
  many.push_back("-" + std::string(100000, 'q'));
  Plan crowded = cli::plan(tree.root, many);
  EXPECT_EQ(show(crowded.action), "Run");
  EXPECT_EQ(values(crowded), "quiet=true;out=x;") << "one entry per flag, however often given";
  EXPECT_EQ(show(cli::plan(tree.root, {std::string(1 << 17, 'a')}).action), "UnknownCommand");
}

}  // namespace
}  // namespace cli
