// Commands and flags: the data a program hands to the command-line layer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

/// Where the layer's texts go. Each call must reach its destination before it returns, so that
/// the two streams interleave in the order written.
struct Streams {
  std::function<void(std::string_view)> out;  ///< Standard output: help, scripts.
  std::function<void(std::string_view)> err;  ///< Standard error: error and usage reports.
};

/// Where a flag's value was written: its word, counted from 0 among the words after the
/// program's name, and the byte of that word where the value starts (after "--name=" or "-x").
struct ArgumentPosition {
  size_t word = 0;
  size_t offset = 0;

  /// Word and offset alike.
  bool operator==(const ArgumentPosition&) const = default;
};

/// What a flag takes: a value, or nothing (true) or a boolean after "=".
enum class FlagKind { kString, kBool };

/// A flag with a long name and an optional one-letter name, bound to a program variable.
struct Flag {
  std::string name;    ///< Long name, written after two dashes.
  char shorthand = 0;  ///< One-letter name, written after one dash; 0 when there is none.
  FlagKind kind = FlagKind::kString;
  std::string usage;            ///< Description in help rows.
  std::string defaultText;      ///< The default as text ("false"/"true" for a boolean flag).
  bool showDefault = true;      ///< False keeps the default out of help rows (a secret).
  bool pathValue = false;       ///< Its value names a file, so completion offers paths; any
                                ///< other value is free text that completion leaves alone.
  std::string* text = nullptr;  ///< The variable of a string flag; may be null.
  bool* boolean = nullptr;      ///< The variable of a boolean flag; may be null.
  /// Where each value given to the flag was written on the command line, stored with the value
  /// (a program hides a secret there); may be null.
  std::vector<ArgumentPosition>* positions = nullptr;
};

struct Command;

/// What a run action gets: the command that runs, its positional words, and the streams.
struct Invocation {
  const Command& command;                ///< The command that runs.
  const std::vector<std::string>& args;  ///< Its positional words.
  const Streams& streams;                ///< Where its texts go.
};

/// A command's action; its result is the process's exit status.
using RunAction = std::function<int(const Invocation&)>;

/// A word that completion may offer, with the description shells show beside it.
struct Candidate {
  std::string value;        ///< The word as it would be typed.
  std::string description;  ///< What it is; may be empty.
};

/// What completion may offer as a command's next positional word: gets the positional words
/// before it and the start of it typed so far, and returns only candidates that begin with that.
using ArgCompleter =
    std::function<std::vector<Candidate>(const std::vector<std::string>&, std::string_view)>;

/// A command of the tree. Commands point at each other, so once attached they must stay put.
struct Command {
  std::string use;  ///< Usage words; the first one is the command's name.
  std::string shortDescription;
  std::string longDescription;
  RunAction run;              ///< Empty: asking for the command prints its help.
  ArgCompleter completeArgs;  ///< Empty: completion offers the subcommands instead.
  bool rejectsArgs = false;   ///< Positional words are refused as unknown commands.
  bool listedOnly = false;    ///< Listed among its parent's commands, but never suggested and
                              ///< not enough on its own to give the parent subcommands.
  std::vector<Flag> flags;    ///< Known to this command only.
  std::vector<Flag> persistentFlags;  ///< Known to this command and all its descendants.
  Command* parent = nullptr;
  std::vector<Command*> children;               ///< In attachment order.
  std::vector<std::unique_ptr<Command>> owned;  ///< Children the layer made itself.

  /// The first of the usage words.
  std::string name() const;
  /// The names from the root down to this command, joined by blanks.
  std::string path() const;
};

/// Attaches `child` behind `parent`'s other subcommands.
void addCommand(Command& parent, Command& child);

/// The subcommand of `command` named `name`, or null when it has none.
const Command* findChild(const Command& command, std::string_view name);

/// Defines a string flag in `set` and stores its default in `*variable` at once.
Flag& stringFlag(std::vector<Flag>& set, std::string* variable, std::string name, char shorthand,
                 std::string defaultValue, std::string usage);

/// Defines a boolean flag in `set` and stores its default in `*variable` at once.
Flag& boolFlag(std::vector<Flag>& set, bool* variable, std::string name, char shorthand,
               bool defaultValue, std::string usage);

/// True for a subcommand that help lists offer and suggestions may name: one that runs, or
/// that has such subcommands itself.
bool offered(const Command& command);

/// True when `command` has subcommands that are offered.
bool hasOfferedChildren(const Command& command);

}  // namespace cli
