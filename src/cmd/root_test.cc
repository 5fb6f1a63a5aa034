#include "cmd/root.h"

#include <gtest/gtest.h>

#include "cli/execute.h"
#include "cli/parse.h"
#include "settings/settings.h"

namespace {

// What a command line would store in each bound variable, without running anything: the last
// value given for a variable wins.
struct Stored {
  const cli::Command* command;
  std::string output, username, password, superUser;
};

Stored plan(const std::vector<std::string>& args) {
  cli::Command& root = rootCmd();
  cli::addDefaultCommands(root);
  cli::Plan plan = cli::plan(root, args);
  EXPECT_EQ(plan.action, cli::Plan::Action::kRun);
  Stored stored{plan.command, "-", "-", "-", "-"};
  for (const cli::Assignment& assignment : plan.assignments) {
    if (assignment.flag.text == &outputPath) stored.output = assignment.value;
    if (assignment.flag.text == &superUserName) stored.username = assignment.value;
    if (assignment.flag.text == &superUserPassword) stored.password = assignment.value;
    if (assignment.flag.boolean == &superUserFlag) stored.superUser = assignment.value;
  }
  return stored;
}

TEST(Wiring, FlagsStartWithTheirDefaults) {
  rootCmd();
  EXPECT_EQ(outputPath, "config.yaml");
  EXPECT_EQ(superUserName, settings::defaultSuperUserName);
  EXPECT_EQ(superUserPassword, settings::defaultSuperUserPassword);
  EXPECT_FALSE(superUserFlag);
}

TEST(Wiring, CommandsInAttachmentOrder) {
  cli::addDefaultCommands(rootCmd());
  std::string names;
  for (const cli::Command* command : rootCmd().children) names += command->name() + " ";
  EXPECT_EQ(names, "baremetal eks gke version help completion ");
}

TEST(Wiring, EveryFlagReachesItsVariable) {
  const struct {
    std::vector<std::string> args;
    cli::Command* command;
    const char *output, *username, *password, *superUser;
  } cases[] = {
      {{"eks", "-o", "a.yaml", "-o", "b.yaml"}, &eksCmd(), "b.yaml", "-", "-", "-"},
      {{"eks", "--", "-o", "x"}, &eksCmd(), "-", "-", "-", "-"},
      {{"eks", "-uo", "path"}, &eksCmd(), "path", "-", "-", "true"},
      {{"gke", "-o=path"}, &gkeCmd(), "path", "-", "-", "-"},
      {{"baremetal", "-opath"}, &baremetalCmd(), "path", "-", "-", "-"},
      {{"-o", "out.yaml", "eks"}, &eksCmd(), "out.yaml", "-", "-", "-"},
      {{"-u", "gke"}, &gkeCmd(), "-", "-", "-", "true"},
      {{"--username", "x", "baremetal"}, &baremetalCmd(), "-", "x", "-", "-"},
      {{"eks", "-u", "--username", "x", "--password=p w"}, &eksCmd(), "-", "x", "p w", "true"},
      {{"eks", "-u=false"}, &eksCmd(), "-", "-", "-", "false"},
      {{"eks", "gke"}, &eksCmd(), "-", "-", "-", "-"},
      {{"version", "-o", "x"}, &versionCmd(), "x", "-", "-", "-"},
      {{"-o", "eks"}, &rootCmd(), "eks", "-", "-", "-"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& word : c.args) label += word + " ";
    Stored stored = plan(c.args);
    EXPECT_EQ(stored.command, c.command) << label;
    EXPECT_EQ(stored.output, c.output) << label;
    EXPECT_EQ(stored.username, c.username) << label;
    EXPECT_EQ(stored.password, c.password) << label;
    EXPECT_EQ(stored.superUser, c.superUser) << label;
  }
}

}  // namespace
