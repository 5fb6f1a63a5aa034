#include "cli/command.h"

namespace cli {

std::string Command::name() const { return use.substr(0, use.find(' ')); }

std::string Command::path() const {
  return parent == nullptr ? name() : parent->path() + " " + name();
}

void addCommand(Command& parent, Command& child) {
  child.parent = &parent;
  parent.children.push_back(&child);
}

const Command* findChild(const Command& command, std::string_view name) {
  for (const Command* child : command.children) {
    if (child->name() == name) return child;
  }
  return nullptr;
}

Flag& stringFlag(std::vector<Flag>& set, std::string* variable, std::string name, char shorthand,
                 std::string defaultValue, std::string usage) {
  *variable = defaultValue;
  return set.emplace_back(Flag{.name = std::move(name),
                               .shorthand = shorthand,
                               .kind = FlagKind::kString,
                               .usage = std::move(usage),
                               .defaultText = std::move(defaultValue),
                               .text = variable});
}

Flag& boolFlag(std::vector<Flag>& set, bool* variable, std::string name, char shorthand,
               bool defaultValue, std::string usage) {
  *variable = defaultValue;
  return set.emplace_back(Flag{.name = std::move(name),
                               .shorthand = shorthand,
                               .kind = FlagKind::kBool,
                               .usage = std::move(usage),
                               .defaultText = defaultValue ? "true" : "false",
                               .boolean = variable});
}

bool offered(const Command& command) {
  return !command.listedOnly && (command.run || hasOfferedChildren(command));
}

bool hasOfferedChildren(const Command& command) {
  for (const Command* child : command.children) {
    if (offered(*child)) return true;
  }
  return false;
}

}  // namespace cli
