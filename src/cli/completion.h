// Shell completion: the scripts that the completion command writes, and the answers the program
// gives them through its hidden request command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace cli {

/// One shell the completion command writes a script for.
struct Shell {
  std::string_view name;     ///< The shell's name, which is also its subcommand's.
  std::string_view loading;  ///< How to load the script; "@NAME@" stands for the program's name.
  std::string_view script;   ///< The script; "@NAME@" and "@REQUEST@" are filled in.
};

/// bash, zsh, fish and powershell, in that order.
const std::vector<Shell>& shells();

/// The script of `shell` for the program that `root` names. Without `descriptions` the script
/// asks for candidates without their descriptions.
std::string completionScript(const Command& root, const Shell& shell, bool descriptions);

/// The answer to a completion request whose last word is the one being typed: one candidate per
/// line (with a tab and its description when `descriptions`), then the directive line.
std::string completionReply(const Command& root, std::vector<std::string> words, bool descriptions);

/// The subcommands of `command` whose names begin with `typed`, sorted by name: those that help
/// lists offer, and with `listedToo` also those only listed there (such as help itself).
std::vector<Candidate> subcommandCandidates(const Command& command, std::string_view typed,
                                            bool listedToo);

}  // namespace cli
