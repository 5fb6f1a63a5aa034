/*
 * Checks how Program wires its commands and flags without running any action. cli::plan reports
 * which command a command line selects and the assignments it would make, and `plan` here turns
 * those into the value each bound variable would end with. Other tests check that construction
 * alone stores the flags' defaults in the record, that children keep their attachment order, and
 * that hidePasswordArgument overwrites only the words the parse took --password values from.
 */
#include "cmd/root.h"

#include <gtest/gtest.h>

#include "cli/execute.h"
#include "cli/parse.h"
#include "console/testing/dialogue_fixture.h"
#include "settings/settings.h"

namespace {

// A program over a console of strings; nothing here runs a command.
struct TestProgram {
  // The Program gets no argv and the console no input; nothing reads either, since no action runs.
  Dialogue dialogue{""};
  WriteEnvironment environment;
  Program program{dialogue.console, environment};
};

// What a command line would store in each bound variable, without running anything: the last
// value given for a variable wins.
struct Stored {
  const cli::Command* command;
  std::string output, username, password, superUser;
};

Stored plan(Program& program, const std::vector<std::string>& args) {
  cli::Plan plan = cli::plan(program.root, args);
  EXPECT_EQ(plan.action, cli::Plan::Action::kRun);
  // "-" stands for a variable no assignment reached. A later assignment overwrites an earlier one,
  // so `eks -o a.yaml -o b.yaml` stores b.yaml.
  Stored stored{plan.command, "-", "-", "-", "-"};
  for (const cli::Assignment& assignment : plan.assignments) {
    const InterviewFlags& flags = program.flags;
    if (assignment.flag.text == &flags.outputPath) stored.output = assignment.value;
    if (assignment.flag.text == &flags.superUserName) stored.username = assignment.value;
    if (assignment.flag.text == &flags.superUserPassword) stored.password = assignment.value;
    // The boolean -u is compared by the text of its value, "true" or "false".
    if (assignment.flag.boolean == &flags.superUserFlag) stored.superUser = assignment.value;
  }
  return stored;
}

TEST(Wiring, FlagsStartWithTheirDefaults) {
  TestProgram t;
  const InterviewFlags& flags = t.program.flags;
  EXPECT_EQ(flags.outputPath, "config.yaml");
  EXPECT_EQ(flags.superUserName, settings::defaultSuperUserName);
  EXPECT_EQ(flags.superUserPassword, settings::defaultSuperUserPassword);
  EXPECT_FALSE(flags.superUserFlag);
}

TEST(Wiring, CommandsInAttachmentOrder) {
  TestProgram t;
  // help and completion come from addDefaultCommands, after the four commands the constructor
  // attached.
  cli::addDefaultCommands(t.program.root);
  std::string names;
  for (const cli::Command* command : t.program.root.children) names += command->name() + " ";
  EXPECT_EQ(names, "baremetal eks gke version help completion ");
}

TEST(Wiring, EveryFlagReachesItsVariable) {
  TestProgram t;
  Program& p = t.program;
  cli::addDefaultCommands(p.root);
  // Cases worth tracing: `-uo path` sets -u and gives path to -o; after `--` nothing is a flag;
  // `eks gke` selects eks, with gke only an argument; `version -o x` reaches the root's persistent
  // -o; `-o eks` gives eks to -o, so the root itself is the command.
  const struct {
    std::vector<std::string> args;
    cli::Command* command;
    const char *output, *username, *password, *superUser;
  } cases[] = {
      {{"eks", "-o", "a.yaml", "-o", "b.yaml"}, &p.eks, "b.yaml", "-", "-", "-"},
      {{"eks", "--", "-o", "x"}, &p.eks, "-", "-", "-", "-"},
      {{"eks", "-uo", "path"}, &p.eks, "path", "-", "-", "true"},
      {{"gke", "-o=path"}, &p.gke, "path", "-", "-", "-"},
      {{"baremetal", "-opath"}, &p.baremetal, "path", "-", "-", "-"},
      {{"-o", "out.yaml", "eks"}, &p.eks, "out.yaml", "-", "-", "-"},
      {{"-u", "gke"}, &p.gke, "-", "-", "-", "true"},
      {{"--username", "x", "baremetal"}, &p.baremetal, "-", "x", "-", "-"},
      {{"eks", "-u", "--username", "x", "--password=p w"}, &p.eks, "-", "x", "p w", "true"},
      {{"eks", "-u=false"}, &p.eks, "-", "-", "-", "false"},
      {{"eks", "gke"}, &p.eks, "-", "-", "-", "-"},
      {{"version", "-o", "x"}, &p.version, "x", "-", "-", "-"},
      {{"-o", "eks"}, &p.root, "eks", "-", "-", "-"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& word : c.args) label += word + " ";
    Stored stored = plan(p, c.args);
    EXPECT_EQ(stored.command, c.command) << label;
    EXPECT_EQ(stored.output, c.output) << label;
    EXPECT_EQ(stored.username, c.username) << label;
    EXPECT_EQ(stored.password, c.password) << label;
    EXPECT_EQ(stored.superUser, c.superUser) << label;
  }
}

// The words of `line` after hidePasswordArgument, given where the command line's parse found
// --password's values.
std::string hiddenAfterParse(std::vector<std::string> line) {
  TestProgram t;
  cli::addDefaultCommands(t.program.root);
  // The program's name is dropped, as Execute drops it, because the recorded positions count from
  // the word after it.
  std::vector<std::string> args(line.begin() + 1, line.end());
  cli::Plan plan = cli::plan(t.program.root, args);
  std::vector<cli::ArgumentPosition> positions;
  for (const cli::Assignment& assignment : plan.assignments) {
    if (assignment.flag.text == &t.program.flags.superUserPassword)
      positions = assignment.positions;
  }
  std::vector<char*> argv;
  // argv points into the strings of `line`, a copy this function owns, so the overwriting lands
  // there.
  for (std::string& word : line) argv.push_back(word.data());
  hidePasswordArgument(static_cast<int>(argv.size()), argv.data(), positions);
  std::string shown;
  for (const char* word : argv) shown += std::string(word) + " ";
  return shown;
}

TEST(HidePasswordArgument, OverwritesOnlyTheWordsThePasswordWasTakenFrom) {
  // Only parsed values are hidden: in `-o --password --password SECRETY`, -o takes the first
  // --password as its value, so only SECRETY changes; in the gke case --username takes
  // "--password", so nothing changes; after `--`, pw is a plain argument and stays.
  const struct {
    std::vector<std::string> line;
    const char* shown;
  } cases[] = {
      {{"setupsmith", "eks", "--password", "pw"}, "setupsmith eks --password xx "},
      {{"setupsmith", "eks", "--password=pw"}, "setupsmith eks --password=xx "},
      {{"setupsmith", "eks", "--password=a", "--password", "bc"},
       "setupsmith eks --password=x --password xx "},
      {{"setupsmith", "eks", "-o", "--password", "--password", "SECRETY"},
       "setupsmith eks -o --password --password xxxxxxx "},
      {{"setupsmith", "-u", "gke", "--username", "--password", "-o", "x"},
       "setupsmith -u gke --username --password -o x "},
      {{"setupsmith", "eks", "--", "--password", "pw"}, "setupsmith eks -- --password pw "},
  };
  for (const auto& c : cases) EXPECT_EQ(hiddenAfterParse(c.line), c.shown);
}

}  // namespace
