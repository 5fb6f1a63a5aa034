/*
 * Each test builds an Outcome, which runs execute on a fresh TestTree and records both streams,
 * then checks the streams, the Result and the variables the tree's flags write to. The expected
 * help and usage text comes from helpText and usageText themselves. These tests therefore check
 * which text is printed, on which stream and with what status, not the layout of that text.
 */
#include "cli/execute.h"

#include <gtest/gtest.h>

#include "cli/help.h"
#include "cli/test_tree.h"

namespace cli {
namespace {

// Runs a command line on a fresh tree and keeps both streams, apart and interleaved.
struct Outcome {
  // A fresh tree per Outcome, so values stored by one command line never carry into the next.
  TestTree tree;
  // transcript takes both streams in the order they were written, so one comparison with "" shows
  // that nothing at all was printed.
  std::string out, err, transcript;
  Result result;

  explicit Outcome(const std::vector<std::string>& args) {
    Streams streams{
        .out = [this](std::string_view text) { out += text, transcript += text; },
        .err = [this](std::string_view text) { err += text, transcript += text; },
    };
    result = execute(tree.root, args, streams);
  }
};

TEST(Execute, RunsTheActionWithItsWordsAndFlagValues) {
  // "-qo path" sets quiet and out in one word, and the words after "--" reach the action as
  // arguments even though "-o" looks like a flag.
  Outcome run({"--username", "bob", "alpha", "-qo", "path", "extra", "--", "-o", "x"});
  EXPECT_EQ(run.tree.ran, "tool alpha");
  EXPECT_EQ(run.tree.ranArgs, (std::vector<std::string>{"extra", "-o", "x"}));
  EXPECT_EQ(run.tree.out, "path");
  EXPECT_EQ(run.tree.username, "bob");
  EXPECT_EQ(run.tree.token, "s3cret") << "a flag not given keeps its default";
  EXPECT_TRUE(run.tree.quiet);
  EXPECT_EQ(run.result.status, 7);
  EXPECT_FALSE(run.result.error);
  EXPECT_EQ(run.transcript, "");
}

TEST(Execute, LastValueWinsAndBooleanCanBeTurnedOff) {
  // The flags are stored in the order given, so "--out=b.yaml" overwrites "a.yaml", and
  // "--quiet=false" turns off what "-q" set.
  Outcome run({"beta", "-o", "a.yaml", "--out=b.yaml", "-q", "--quiet=false"});
  EXPECT_EQ(run.tree.out, "b.yaml");
  EXPECT_FALSE(run.tree.quiet);
}

TEST(Execute, HelpInsteadOfTheAction) {
  // "-h" or "--help" anywhere on the line, even before more flags, shows help and stops the action
  // from running.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"alpha", "-h"}, {"alpha", "--help", "-o", "x"}, {"-q", "alpha", "-h"}}) {
    Outcome run(args);
    EXPECT_EQ(run.tree.ran, "");
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(run.out, helpText(run.tree.alpha, true));
    EXPECT_EQ(run.err, "");
  }
}

TEST(Execute, UnknownCommandPointsAtHelp) {
  // Suggestions fold case, so "Zeta" offers zeta at distance 0 and beta at distance 1; the unknown
  // command is what gets reported, not the "-o" left without a value.
  Outcome run({"Zeta", "-o"});
  std::string message =
      "unknown command \"Zeta\" for \"tool\"\n\nDid you mean this?\n\tzeta\n\tbeta\n";
  EXPECT_EQ(run.err, "Error: " + message + "\nRun 'tool --help' for usage.\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.error, message);
  EXPECT_EQ(run.tree.ran, "");
}

TEST(Execute, FlagErrorShowsTheCommandsUsage) {
  // The unknown flag refuses the whole line, and apply runs only for help and run plans, so the
  // "kept" parsed before it is never stored.
  Outcome run({"alpha", "-o", "kept", "--nope"});
  EXPECT_EQ(run.err, "Error: unknown flag: --nope\n" + usageText(run.tree.alpha, true) + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.error, "unknown flag: --nope");
  EXPECT_EQ(run.tree.out, "out.txt") << "nothing is stored from a refused command line";
}

TEST(Execute, HelpCommand) {
  // The trailing "zeta" does not make the topic unknown; the reply is still alpha's help.
  Outcome topic({"help", "alpha", "zeta"});
  EXPECT_EQ(topic.out, helpText(topic.tree.alpha, true));
  EXPECT_EQ(topic.err, "");

  Outcome bare({"help"});
  EXPECT_EQ(bare.out, helpText(bare.tree.root, true));

  // An unknown topic is reported on err, yet showHelpTopic returns 0 whatever happens, so the
  // Result carries status 0 and no error.
  Outcome unknown({"help", "air gap", "x"});
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "Unknown help topic [`air gap` `x`]\n" + usageText(unknown.tree.root, false));
  EXPECT_EQ(unknown.result.status, 0);
  EXPECT_FALSE(unknown.result.error);
}

TEST(Execute, CompletionScriptsAndRequests) {
  Outcome bash({"completion", "bash"});
  EXPECT_NE(bash.out.find("complete -F __tool_complete tool"), std::string::npos);
  EXPECT_EQ(bash.err, "");

  Outcome fish({"completion", "fish", "--no-descriptions"});
  EXPECT_NE(fish.out.find("__completeNoDesc"), std::string::npos);

  Outcome extra({"completion", "zsh", "extra"});
  EXPECT_EQ(extra.result.error, "unknown command \"extra\" for \"tool completion zsh\"");
  // Index 5 is completion in the order the default-commands test shows, and index 1 under it is
  // zsh, the second shell in shells().
  EXPECT_EQ(extra.err, "Error: unknown command \"extra\" for \"tool completion zsh\"\n" +
                           usageText(*extra.tree.root.children[5]->children[1], true) + "\n");

  // A completion request runs no action and prints only the candidates and the directive line; the
  // NoDesc form leaves the tab and description off "alpha".
  Outcome request({"__completeNoDesc", "a"});
  EXPECT_EQ(request.out, "alpha\n:nofiles\n");
  EXPECT_EQ(request.tree.ran, "");
}

TEST(Execute, DefaultCommandsAreAddedOnce) {
  TestTree tree;
  addDefaultCommands(tree.root);
  std::string names;
  for (const Command* sub : tree.root.children) names += sub->name() + " ";
  // help and completion are appended after the tree's own subcommands, in that order.
  EXPECT_EQ(names, "zeta alpha beta info help completion ");

  // With no children, addDefaultCommands returns at once and lone gets neither help nor
  // completion.
  Command lone{.use = "lone", .run = [](const Invocation&) { return 0; }};
  addDefaultCommands(lone);
  EXPECT_TRUE(lone.children.empty()) << "a program without subcommands gets neither";
}

}  // namespace
}  // namespace cli
