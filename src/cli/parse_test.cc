/*
 * Tests plan, suggestions, parseBool and flagSet against the TestTree command tree. show, values
 * and joined turn a Plan's action, assignments and word lists into strings, so table rows can
 * state expected results compactly. check runs each row through plan on one fresh tree and
 * compares the action, the command's path, and then either the error text or the flag values and
 * positional words. Further tests trace where each value was written and feed plan random and
 * oversized vectors.
 */
#include "cli/parse.h"

#include <gtest/gtest.h>

#include <random>

#include "cli/test_tree.h"

namespace cli {
namespace {

using Action = Plan::Action;

std::string show(Action action) {
  switch (action) {
    case Action::kRun:
      return "Run";
    case Action::kHelp:
      return "Help";
    case Action::kUnknownCommand:
      return "UnknownCommand";
    case Action::kBadArguments:
      return "BadArguments";
    case Action::kComplete:
      return "Complete";
  }
  return "?";
}

std::string values(const Plan& plan) {
  std::string text;
  for (const Assignment& assignment : plan.assignments) {
    // Assignments come in the order flags first appear, so "quiet=true;out=path;" also checks that
    // order.
    text += assignment.flag.name + "=" + assignment.value + ";";
  }
  return text;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  // Brackets make empty words visible: {"", "alpha"} shows as "[][alpha]".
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
    // For refusals only the error is compared. For the other actions the values and the words in
    // args are compared.
    if (c.action == Action::kUnknownCommand || c.action == Action::kBadArguments) {
      EXPECT_EQ(plan.error, c.detail) << label;
    } else {
      EXPECT_EQ(values(plan), c.detail) << label;
      EXPECT_EQ(joined(plan.args), c.positional) << label;
    }
  }
}

// Resolution sees only the flags of the command reached so far, without help. In "-o alpha", -o
// takes a value and only alpha follows, so the root runs with out=alpha. In "-qo path alpha", a
// letter group is stepped over alone, so path is looked up as a command at the root. In "--user x
// alpha", --user is unknown at the root and is assumed to take x, so alpha is reached and its
// parse refuses the flag.
TEST(Plan, ResolvesTheCommandBeforeItsFlags) {
  check({
      {{}, Action::kRun, "tool", "", ""},
      {{"alpha"}, Action::kRun, "tool alpha", "", ""},
      {{"alpha", "extra", "words"}, Action::kRun, "tool alpha", "", "[extra][words]"},
      {{"alpha", "beta"}, Action::kRun, "tool alpha", "", "[beta]"},
      {{"-o", "x.yaml", "alpha"}, Action::kRun, "tool alpha", "out=x.yaml;", ""},
      {{"-q", "beta"}, Action::kRun, "tool beta", "quiet=true;", ""},
      {{"--username", "x", "zeta"}, Action::kRun, "tool zeta", "username=x;", ""},
      {{"", "alpha"}, Action::kRun, "tool alpha", "", "[]"},
      {{"-"}, Action::kRun, "tool", "", "[-]"},
      {{"--", "alpha"}, Action::kRun, "tool", "", "[alpha]"},
      {{"--out=x", "alpha"}, Action::kRun, "tool alpha", "out=x;", ""},
      // The help flag is unknown while resolving: the word after it is taken as its value.
      {{"-h", "alpha"}, Action::kHelp, "tool", "help=true;", ""},
      {{"--help", "alpha"}, Action::kHelp, "tool", "help=true;", ""},
      {{"-o", "alpha"}, Action::kRun, "tool", "out=alpha;", ""},
      {{"--username", "alpha"}, Action::kBadArguments, "tool", "unknown flag: --username"},
      {{"--user", "x", "alpha"}, Action::kBadArguments, "tool alpha", "unknown flag: --user"},
      {{"-qo", "path", "alpha"},
       Action::kUnknownCommand,
       "tool",
       "unknown command \"path\" for \"tool\""},
      {{"-q", "false"}, Action::kUnknownCommand, "tool", "unknown command \"false\" for \"tool\""},
      {{"airgap"}, Action::kUnknownCommand, "tool", "unknown command \"airgap\" for \"tool\""},
      {{"Alpha"},
       Action::kUnknownCommand,
       "tool",
       "unknown command \"Alpha\" for \"tool\"\n\nDid you mean this?\n\talpha\n"},
      {{"info", "-o", "x"}, Action::kRun, "tool info", "out=x;", ""},
      {{"info", "--username", "x"}, Action::kBadArguments, "tool info", "unknown flag: --username"},
  });
}

// "-o=" sets out to "=" because the equals form needs a byte after the sign, and "-q=" reads q and
// then "=" as an unknown letter. "-qh=0" runs because "0" is a boolean word meaning false.
TEST(Plan, FlagSyntax) {
  check({
      {{"alpha", "-o", "a", "-o", "b"}, Action::kRun, "tool alpha", "out=b;", ""},
      {{"alpha", "--", "-o", "x"}, Action::kRun, "tool alpha", "", "[-o][x]"},
      {{"alpha", "-qo", "path"}, Action::kRun, "tool alpha", "quiet=true;out=path;", ""},
      {{"alpha", "-o=path"}, Action::kRun, "tool alpha", "out=path;", ""},
      {{"alpha", "-opath"}, Action::kRun, "tool alpha", "out=path;", ""},
      {{"alpha", "-o="}, Action::kRun, "tool alpha", "out==;", ""},
      {{"alpha", "--out=a=b"}, Action::kRun, "tool alpha", "out=a=b;", ""},
      {{"alpha", "--out", "--"}, Action::kRun, "tool alpha", "out=--;", ""},
      {{"alpha", "-q=false"}, Action::kRun, "tool alpha", "quiet=false;", ""},
      {{"alpha", "--quiet=F", "x"}, Action::kRun, "tool alpha", "quiet=F;", "[x]"},
      {{"alpha", "-qh=0"}, Action::kRun, "tool alpha", "quiet=true;help=0;", ""},
      {{"alpha", "-h"}, Action::kHelp, "tool alpha", "help=true;", ""},
      {{"alpha", "-h", "--help=false"}, Action::kRun, "tool alpha", "help=false;", ""},
      {{"alpha", "--quiet=maybe"},
       Action::kBadArguments,
       "tool alpha",
       "invalid argument \"maybe\" for \"-q, --quiet\" flag: parsing \"maybe\": invalid syntax"},
      {{"alpha", "--quiet="},
       Action::kBadArguments,
       "tool alpha",
       "invalid argument \"\" for \"-q, --quiet\" flag: parsing \"\": invalid syntax"},
      {{"alpha", "-o"}, Action::kBadArguments, "tool alpha", "flag needs an argument: 'o' in -o"},
      {{"alpha", "-qo"}, Action::kBadArguments, "tool alpha", "flag needs an argument: 'o' in -o"},
      {{"alpha", "--out"}, Action::kBadArguments, "tool alpha", "flag needs an argument: --out"},
      {{"alpha", "---x"}, Action::kBadArguments, "tool alpha", "bad flag syntax: ---x"},
      {{"alpha", "--=x"}, Action::kBadArguments, "tool alpha", "bad flag syntax: --=x"},
      {{"alpha", "-x"}, Action::kBadArguments, "tool alpha", "unknown shorthand flag: 'x' in -x"},
      {{"alpha", "-qxz"},
       Action::kBadArguments,
       "tool alpha",
       "unknown shorthand flag: 'x' in -xz"},
      {{"alpha", "-q="}, Action::kBadArguments, "tool alpha", "unknown shorthand flag: '=' in -="},
      {{"alpha", "--out-x=1"}, Action::kBadArguments, "tool alpha", "unknown flag: --out-x"},
      {{"alpha", "--us", "x"}, Action::kBadArguments, "tool alpha", "unknown flag: --us"},
      // What the operator typed is shown with its controls escaped, so it cannot drive the
      // terminal; printing text, the backslash included, stands as typed.
      {{"alpha", "--x\x1b[2J"}, Action::kBadArguments, "tool alpha", "unknown flag: --x\\x1b[2J"},
      {{"alpha", "--x\xc2\x9b"}, Action::kBadArguments, "tool alpha", "unknown flag: --x\\u009b"},
      {{"alpha", "--a\\b=\x07"}, Action::kBadArguments, "tool alpha", "unknown flag: --a\\b"},
      {{"alpha", "---\r"}, Action::kBadArguments, "tool alpha", "bad flag syntax: ---\\r"},
      {{"alpha", "--out\x1b]0;t\x07"},
       Action::kBadArguments,
       "tool alpha",
       "unknown flag: --out\\x1b]0;t\\a"},
      {{"alpha", "-q\x1b[H"},
       Action::kBadArguments,
       "tool alpha",
       "unknown shorthand flag: '\\x1b' in -\\x1b[H"},
      // The first error stops parsing; later mistakes are not reported.
      {{"alpha", "-x", "--nope"},
       Action::kBadArguments,
       "tool alpha",
       "unknown shorthand flag: 'x' in -x"},
  });
}

// completion has no action, so it prints help, even after "nope", since only the root refuses
// unknown command words. bash refuses extra words, but -h is decided before that check.
TEST(Plan, CommandsTheLayerAdds) {
  check({
      {{"help"}, Action::kRun, "tool help", "", ""},
      {{"help", "alpha", "-o", "x"}, Action::kRun, "tool help", "out=x;", "[alpha]"},
      {{"completion"}, Action::kHelp, "tool completion", "", ""},
      {{"completion", "nope"}, Action::kHelp, "tool completion", "", ""},
      {{"completion", "bash"}, Action::kRun, "tool completion bash", "", ""},
      {{"completion", "fish", "--no-descriptions"},
       Action::kRun,
       "tool completion fish",
       "no-descriptions=true;",
       ""},
      {{"completion", "bash", "extra"},
       Action::kBadArguments,
       "tool completion bash",
       "unknown command \"extra\" for \"tool completion bash\""},
      {{"completion", "bash", "extra", "-h"},
       Action::kHelp,
       "tool completion bash",
       "help=true;",
       ""},
  });
}

TEST(Plan, CompletionRequestOnlyAsFirstCommandWord) {
  TestTree tree;
  // The request word is dropped; the words after it, a partial flag included, are what the
  // completion is about.
  Plan plan = cli::plan(tree.root, {"__complete", "alpha", "--o"});
  EXPECT_EQ(show(plan.action), "Complete");
  EXPECT_TRUE(plan.descriptions);
  EXPECT_EQ(joined(plan.args), "[alpha][--o]");

  // Flags before the request word do not hide it, and they stay in args.
  plan = cli::plan(tree.root, {"-q", "__completeNoDesc", ""});
  EXPECT_EQ(show(plan.action), "Complete");
  EXPECT_FALSE(plan.descriptions);
  EXPECT_EQ(joined(plan.args), "[-q][]");

  // Once alpha or help is reached, the word is only a positional argument there.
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
      {"B\xe2\x84\xaaTA", "\tzeta\n\tbeta\n"},  // the Kelvin sign folds to k: "bkta"
      {"Z\xc3\x89TA", "\tzeta\n"},  // bytes are counted: \xc3\xa9 is 2 from e, so beta is 3 away
      {"comp", "\tcompletion\n"},   // prefix, though far in edit distance
      {"hel", ""},                  // help is listed but never suggested
      {"xyzzyq", ""},
  };
  for (const auto& c : cases) {
    // When no name matches, suggestions returns an empty string rather than the bare heading.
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
  // Matching is exact, so mixed case such as "tRUE", a leading blank or other common words are
  // refused.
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
  // alpha's own out shadows the root's persistent one, so out is local and only quiet is
  // inherited; help comes last.
  EXPECT_EQ(local, "out username token help ");
  EXPECT_EQ(inherited, "quiet ");
  ASSERT_NE(alpha.findShort('h'), nullptr);
  EXPECT_EQ(alpha.findShort('h')->usage, "help for alpha");
  // Without withHelp no help flag is added at all.
  EXPECT_EQ(flagSet(tree.alpha, false).findLong("help"), nullptr);
}

// Whatever the words, planning ends in one of its outcomes: no crash, no hang.
// Where each value was written, as a program that hides a secret in its argument vector needs
// it: the word among those planned (command words included) and the byte it starts at.
TEST(Plan, TellsWhereEachValueWasWritten) {
  // A word taken as another flag's value is not token's. In {"alpha", "-o", "--token", "--token",
  // "SECRETY"}, -o takes word 2 and only word 4 belongs to token. After "--", token is never
  // assigned.
  TestTree tree;
  const struct {
    std::vector<std::string> args;
    std::string positions;  // of --token, as word:offset, in order
  } cases[] = {
      {{"alpha", "--token", "t"}, "2:0"},
      {{"alpha", "--token=t"}, "1:8"},
      {{"-q", "alpha", "--token", "a", "--token=b"}, "3:0 4:8"},
      {{"alpha", "-o", "--token", "--token", "SECRETY"}, "4:0"},
      {{"alpha", "--out", "--token", "--token=SECRETY"}, "3:8"},
      {{"alpha", "--", "--token", "x"}, ""},
  };
  for (const auto& c : cases) {
    Plan plan = cli::plan(tree.root, c.args);
    std::string positions;
    // Every value given to token is listed in order, so "3:0 4:8" shows both the first value and
    // the one that replaced it. Words are counted in the caller's vector, command word included.
    for (const Assignment& assignment : plan.assignments) {
      if (assignment.flag.name != "token") continue;
      for (const ArgumentPosition& position : assignment.positions) {
        positions += (positions.empty() ? "" : " ") + std::to_string(position.word) + ":" +
                     std::to_string(position.offset);
      }
    }
    EXPECT_EQ(positions, c.positions) << joined(c.args);
  }
  const struct {
    std::vector<std::string> args;
    ArgumentPosition out;
  } shorthand[] = {
      {{"alpha", "-oPATH"}, {1, 2}},
      {{"alpha", "-qo=PATH"}, {1, 4}},
      {{"alpha", "-qo", "PATH"}, {2, 0}},
  };
  // In "-qo=PATH" the value begins at byte 4, after the dash, q, o and the sign. The bare q adds
  // no position.
  for (const auto& c : shorthand) {
    Plan plan = cli::plan(tree.root, c.args);
    ASSERT_FALSE(plan.assignments.empty()) << joined(c.args);
    // out is the last flag in each row, so it is the last assignment.
    const Assignment& out = plan.assignments.back();
    EXPECT_EQ(out.flag.name, "out") << joined(c.args);
    EXPECT_EQ(out.positions, std::vector<ArgumentPosition>{c.out}) << joined(c.args);
  }
}

TEST(Plan, AnyArgumentVector) {
  TestTree tree;
  // With a fixed seed, a failing vector recurs on every run.
  std::mt19937 random(12345);
  // The pieces mix command names, flag forms, separators and stray bytes, so that random joins
  // reach the branches of resolution and flag parsing.
  const std::vector<std::string> pieces = {"alpha",    "beta", "help",  "completion", "bash", "-",
                                           "--",       "-o",   "--out", "=",          "-q",   "-h",
                                           "--help",   "x",    "",      "__complete", "\xff", "-qo",
                                           "--quiet=", "---",  "\n"};
  for (int round = 0; round < 3000; ++round) {
    // Each vector has up to seven words of one to three pieces, and one word in five gets a random
    // byte appended.
    std::vector<std::string> args(random() % 8);
    for (std::string& word : args) {
      int parts = random() % 3 + 1;
      for (int i = 0; i < parts; ++i) word += pieces[random() % pieces.size()];
      if (random() % 5 == 0) word.push_back(static_cast<char>(random() % 256));
    }
    Plan plan = cli::plan(tree.root, args);
    ASSERT_NE(plan.command, nullptr);
    if (plan.action == Action::kUnknownCommand || plan.action == Action::kBadArguments) {
      EXPECT_FALSE(plan.error.empty()) << joined(args);
    }
    // A string flag's value is what its last position holds.
    for (const Assignment& assignment : plan.assignments) {
      // A boolean flag given bare has no position, so only string flags are checked.
      if (assignment.flag.kind != FlagKind::kString) continue;
      ASSERT_FALSE(assignment.positions.empty()) << joined(args);
      const ArgumentPosition& last = assignment.positions.back();
      ASSERT_LT(last.word, args.size()) << joined(args);
      // The value must be the tail of its word from the recorded offset in the caller's vector.
      // This checks the offsets and their mapping back through origin together.
      EXPECT_EQ(args[last.word].substr(last.offset), assignment.value) << joined(args);
    }
  }
  // Each "-qo=x" holds an equals sign, so resolution steps over it and still reaches alpha. Every
  // later letter and word replaces the earlier value, so the plan keeps one entry per flag in
  // order of first appearance.
  std::vector<std::string> many(20000, "-qo=x");
  many.push_back("alpha");
  many.push_back("-" + std::string(100000, 'q'));
  Plan crowded = cli::plan(tree.root, many);
  EXPECT_EQ(show(crowded.action), "Run");
  EXPECT_EQ(values(crowded), "quiet=true;out=x;") << "one entry per flag, however often given";
  // A single 131072-byte word names no command, and planning must still end in the unknown-command
  // refusal.
  EXPECT_EQ(show(cli::plan(tree.root, {std::string(1 << 17, 'a')}).action), "UnknownCommand");
}

}  // namespace
}  // namespace cli
