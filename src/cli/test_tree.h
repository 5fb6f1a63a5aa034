// A small command tree for the layer's own tests, shaped like a typical program's: a runnable
// root with persistent flags, three subcommands sharing local flags, and one without them.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/execute.h"

namespace cli {

struct TestTree {
  std::string out, username, token;
  bool quiet = true;
  std::string ran;  ///< Path of the command whose action ran.
  std::vector<std::string> ranArgs;

  Command root{.use = "tool",
               .shortDescription = "Tool does things",
               .longDescription = "Tool does things, at length.  \n"};
  Command zeta{.use = "zeta", .shortDescription = "Zeta things", .longDescription = "About zeta."};
  Command alpha{
      .use = "alpha", .shortDescription = "Alpha things", .longDescription = "About alpha."};
  Command beta{.use = "beta", .shortDescription = "Beta things", .longDescription = "About beta."};
  Command info{.use = "info", .shortDescription = "Show info", .longDescription = "Show info"};

  TestTree() {
    for (Command* command : {&root, &zeta, &alpha, &beta, &info}) {
      command->run = [this](const Invocation& invocation) {
        ran = invocation.command.path();
        ranArgs = invocation.args;
        return 7;
      };
    }
    for (Command* command : {&zeta, &alpha, &beta}) {
      stringFlag(command->flags, &out, "out", 'o', "out.txt", "Where to write").pathValue = true;
      stringFlag(command->flags, &username, "username", 0, "admin", "User name");
      stringFlag(command->flags, &token, "token", 0, "s3cret", "Access token").showDefault = false;
    }
    addCommand(root, zeta);
    addCommand(root, alpha);
    addCommand(root, beta);
    boolFlag(root.persistentFlags, &quiet, "quiet", 'q', false, "Say less");
    stringFlag(root.persistentFlags, &out, "out", 'o', "out.txt", "Where to write").pathValue =
        true;
    addCommand(root, info);
    addDefaultCommands(root);
  }
  TestTree(const TestTree&) = delete;
};

}  // namespace cli
