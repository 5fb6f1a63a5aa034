/*
 * Builds the help and usage text for a command. helpText puts the long description, or else the
 * short one, above usageText. usageText shows the use line when the command has an action, the
 * listed subcommands, the local and inherited flags from flagSet and a pointer to per-command
 * help. flagRows sorts a copy of the flags by name and pads every name to the widest in that
 * table, so rows line up within one table but not between Flags and Global Flags.
 */
#include "cli/help.h"

#include <algorithm>

#include "cli/parse.h"
#include "cli/quote.h"

namespace cli {
namespace {

// Subcommand names are padded to at least this width, or to the longest child name when that is
// wider.
constexpr size_t kMinimumNamePadding = 11;

std::string trimRight(std::string text) {
  // On text that is all whitespace, find_last_not_of gives npos, and npos + 1 wraps to 0, so
  // everything is erased.
  text.erase(text.find_last_not_of(" \t\n\v\f\r") + 1);
  return text;
}

std::string useLine(const Command& command, bool hasFlags) {
  std::string line =
      command.parent != nullptr ? command.parent->path() + " " + command.use : command.use;
  // " [flags]" is appended only when the use text does not already show it.
  if (hasFlags && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

}  // namespace

std::string flagRows(std::vector<Flag> flags) {
  std::stable_sort(flags.begin(), flags.end(),
                   [](const Flag& a, const Flag& b) { return a.name < b.name; });
  std::vector<std::string> names;
  size_t width = 0;
  for (const Flag& flag : flags) {
    // With a shorthand a name reads like "  -o, --out string"; without one, six spaces keep the
    // long names in the same column.
    std::string name = flag.shorthand != 0
                           ? std::string("  -") + flag.shorthand + ", --" + flag.name
                           : "      --" + flag.name;
    if (flag.kind == FlagKind::kString) name += " string";
    width = std::max(width, name.size());
    names.push_back(std::move(name));
  }
  std::string rows;
  for (size_t i = 0; i < flags.size(); ++i) {
    const Flag& flag = flags[i];
    // Three spaces after the widest name: with names of 10 and 16 bytes, the first gets 9 spaces
    // before its usage and the second 3.
    rows += names[i] + std::string(width - names[i].size() + 3, ' ') + flag.usage;
    // A string default is shown quoted and only when it is not empty; a boolean default is shown
    // only when it is not "false".
    if (flag.showDefault && flag.kind == FlagKind::kString && !flag.defaultText.empty()) {
      rows += " (default " + quote(flag.defaultText) + ")";
    } else if (flag.showDefault && flag.kind == FlagKind::kBool && flag.defaultText != "false") {
      rows += " (default " + flag.defaultText + ")";
    }
    rows += "\n";
  }
  return rows;
}

std::string usageText(const Command& command, bool withHelp) {
  FlagSet flags = flagSet(command, withHelp);
  bool subcommands = hasOfferedChildren(command);
  std::string text = "Usage:";
  if (command.run) {
    text += "\n  " + useLine(command, !flags.local.empty() || !flags.inherited.empty());
  }
  if (subcommands) {
    text += "\n  " + command.path() + " [command]";
    std::vector<const Command*> listed;
    size_t padding = kMinimumNamePadding;
    for (const Command* sub : command.children) {
      // The width counts every child, even those that are not listed.
      padding = std::max(padding, sub->name().size());
      if (offered(*sub) || sub->listedOnly) listed.push_back(sub);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Command* a, const Command* b) { return a->name() < b->name(); });
    text += "\n\nAvailable Commands:";
    for (const Command* sub : listed) {
      std::string name = sub->name();
      text += "\n  " + name + std::string(padding - name.size(), ' ') + " " + sub->shortDescription;
    }
  }
  if (!flags.local.empty()) text += "\n\nFlags:\n" + trimRight(flagRows(flags.local));
  if (!flags.inherited.empty()) {
    text += "\n\nGlobal Flags:\n" + trimRight(flagRows(flags.inherited));
  }
  if (subcommands) {
    text +=
        "\n\nUse \"" + command.path() + " [command] --help\" for more information about a command.";
  }
  return text + "\n";
}

std::string helpText(const Command& command, bool withHelp) {
  std::string text = trimRight(command.longDescription.empty() ? command.shortDescription
                                                               : command.longDescription);
  // Without any description, the text starts directly with the usage.
  if (!text.empty()) text += "\n\n";
  // A command with neither an action nor subcommands gets only its description.
  if (command.run || !command.children.empty()) text += usageText(command, withHelp);
  return text;
}

}  // namespace cli
