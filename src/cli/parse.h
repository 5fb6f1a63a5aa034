// From an argument vector to what it asks for. Everything here is a pure function of the
// command tree and the words: nothing is printed and no variable is set, so any argument vector
// can be fed in (a fuzzer does) and the outcome checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace cli {

/// The flags a command knows, split the way its help shows them.
struct FlagSet {
  std::vector<Flag> local;      ///< Its own flags, its own persistent flags and -h/--help.
  std::vector<Flag> inherited;  ///< Its ancestors' persistent flags that it does not shadow.

  /// The flag of that long name, or null.
  const Flag* findLong(std::string_view name) const;
  /// The flag of that one-letter name, or null.
  const Flag* findShort(char shorthand) const;
};

/// The flags `command` knows. With `withHelp`, -h/--help ("help for " and the command's name)
/// is among the local flags unless a flag named help is already known.
FlagSet flagSet(const Command& command, bool withHelp);

/// The command that `args` name, and the words left for it.
struct Resolution {
  const Command* command;            ///< Where the walk stopped; never null.
  std::vector<std::string> args;     ///< `args` less the command words that were consumed.
  std::vector<size_t> origin;        ///< For each of `args`, its index in the words resolved.
  std::optional<std::string> error;  ///< Set when a word at the root names no subcommand.
};

/// Walks from `root` down the subcommands that the command words name. Flags are skipped with
/// the value they appear to take; -h/--help is not yet known here. Each word left is copied
/// once; none is moved about in memory, so wipeWords on the result leaves no copy behind.
Resolution resolve(const Command& root, const std::vector<std::string>& args);

/// Overwrites every byte of each of `words`, spare capacity included, and empties the list: a
/// command line may carry a secret.
void wipeWords(std::vector<std::string>& words);

/// "\n\nDid you mean this?\n" and a tab-indented line for each offered subcommand of `root`
/// whose name lies within edit distance 2 of `word` or begins with it; empty when none does.
std::string suggestions(const Command& root, std::string_view word);

/// A value given to a flag on the command line, already checked.
struct Assignment {
  Flag flag;          ///< The flag, with the variable it is bound to.
  std::string value;  ///< Its value as written; a boolean flag's is one of the accepted words.
  /// Where each value given to the flag was written, the last one last; a boolean flag given
  /// without a value has none for it. The words are counted among the arguments parsed (for
  /// parseFlags) or planned (for plan).
  std::vector<ArgumentPosition> positions;
};

/// The flags and positional words of one command's arguments.
struct ParsedFlags {
  std::vector<std::string> positional;  ///< The words that are not flags or flag values.
  std::vector<Assignment> assignments;  ///< The last value of each flag given, in the order
                                        ///< the flags first appear.
  std::optional<std::string> error;     ///< The first flag error; parsing stops there.
  const Flag* valueMissing = nullptr;   ///< When the error is a value-taking flag given as the
                                        ///< last word: that flag, within the FlagSet parsed.
  bool ended = false;                   ///< A "--" ended the flags.
};

/// Parses `args` against `flags`: long and one-letter names, "=" values, grouped letters,
/// values behind the letter, "--". A value given again replaces the earlier one, which is wiped.
ParsedFlags parseFlags(const FlagSet& flags, const std::vector<std::string>& args);

/// Reads a boolean flag's value; returns false for a word that is not a boolean.
bool parseBool(std::string_view word, bool* value);

/// What the command line asks for.
struct Plan {
  enum class Action {
    kRun,             ///< Run `command`'s action with `args`.
    kHelp,            ///< Print `command`'s help.
    kUnknownCommand,  ///< A word at the root names no subcommand: `error`.
    kBadArguments,    ///< A flag error, or words the command refuses: `error`.
    kComplete,        ///< Answer a completion request about the words `args`.
  };
  Action action;
  const Command* command;               ///< The command the plan is about; never null.
  std::vector<std::string> args;        ///< Run: positional words; Complete: the words.
  std::vector<Assignment> assignments;  ///< To be stored in the flags' variables.
  std::string error;                    ///< The refusal's message.
  bool descriptions = true;             ///< For Complete: whether candidates carry descriptions.
};

/// The hidden request command, recognised as the first command word at the root; the second
/// name asks for candidates without descriptions.
inline constexpr std::string_view kCompleteRequest = "__complete";
inline constexpr std::string_view kCompleteRequestNoDesc = "__completeNoDesc";

/// Decides what `args` (the words after the program's name) ask of the tree under `root`. The
/// copies of the words it makes on the way are wiped; those in the plan are the caller's.
Plan plan(const Command& root, const std::vector<std::string>& args);

}  // namespace cli
