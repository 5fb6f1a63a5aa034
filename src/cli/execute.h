// Running a command line: the one call a program makes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

/// How a command line ended.
struct Result {
  int status = 0;  ///< The run action's result; 0 after help; 1 for a refused command line.
  std::optional<std::string> error;  ///< The refusal's message, already reported on `err`.
};

/// Attaches the `help` and `completion` commands behind `root`'s subcommands, unless it has
/// commands of those names or none at all. Does nothing the second time.
void addDefaultCommands(Command& root);

/// Runs the command line `args` (the words after the program's name) on the tree under `root`:
/// prints help, reports a refused command line, or stores the flags' values and runs the
/// command's action. Calls addDefaultCommands first.
Result execute(Command& root, const std::vector<std::string>& args, const Streams& streams);

}  // namespace cli
