// The help and usage texts of a command.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

/// The rows of `flags` sorted by long name, each ending in a line feed: names, the value word of
/// a string flag, and the descriptions aligned three blanks after the longest names.
std::string flagRows(std::vector<Flag> flags);

/// The usage report: usage lines, subcommands, flags, inherited flags and the pointer to the
/// subcommands' help, each section present only when it has something to show. `withHelp`
/// counts -h/--help among the command's flags.
std::string usageText(const Command& command, bool withHelp);

/// The long description (or the short one) with trailing white space removed and a blank line,
/// then the usage report when the command runs or has subcommands.
std::string helpText(const Command& command, bool withHelp);

}  // namespace cli
