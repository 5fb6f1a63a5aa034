/*
 * Turns an argument vector into a Plan in stages. plan first looks for a completion request at the
 * first command word; resolve then walks down the tree, stepping over the flags it can see;
 * flagSet gathers the chosen command's flags with its ancestors' persistent ones; and parseFlags
 * reads the words left. Copies made on the way are wiped once parsed, and value positions, counted
 * among the words left after resolution, are mapped back to the caller's indices through
 * Resolution::origin.
 */
#include "cli/parse.h"

#include "cli/edit_distance.h"
#include "cli/quote.h"
#include "posix/wipe.h"
#include "text/escape.h"

namespace cli {
namespace {

// A null flag, one the command does not know, counts as taking a value, so resolution steps over
// the word after it.
bool takesValue(const Flag* flag) { return flag == nullptr || flag->kind != FlagKind::kBool; }

// The position in `words` of the first word that names a command rather than a flag or a flag's
// value. A flag the command does not know is taken to want a value, so the word after it is
// skipped. `words` lists indices into `args`, the words still in play.
std::optional<size_t> firstCommandWord(const std::vector<std::string>& args,
                                       const std::vector<size_t>& words, const FlagSet& known) {
  for (size_t i = 0; i < words.size(); ++i) {
    std::string_view word = args[words[i]];
    if (word == "--") break;
    // An empty word is neither a command nor a flag; parseFlags later keeps it as a positional
    // word.
    if (word.empty()) continue;
    if (word[0] != '-') return i;
    // "--out=x" and "-o=x" carry their value inside, so nothing after them is skipped.
    if (word.find('=') != std::string_view::npos) continue;
    bool skipsNext = false;
    if (word.starts_with("--")) {
      skipsNext = takesValue(known.findLong(word.substr(2)));
    } else if (word.size() == 2) {
      skipsNext = takesValue(known.findShort(word[1]));
    }
    if (skipsNext) {
      // When at most one word follows the flag, that word is its value and no command word can
      // remain. For "-o alpha" at the root, alpha is the value and the root is the command.
      if (words.size() - i - 1 <= 1) break;
      ++i;
    }
  }
  return std::nullopt;
}

// Identity list: before any word is removed, position i holds index i, so plan can use
// firstCommandWord's result directly as an index into args.
std::vector<size_t> allWords(const std::vector<std::string>& args) {
  std::vector<size_t> words(args.size());
  for (size_t i = 0; i < words.size(); ++i) words[i] = i;
  return words;
}

std::string flagNames(const Flag& flag) {
  return flag.shorthand != 0 ? std::string("-") + flag.shorthand + ", --" + flag.name
                             : "--" + flag.name;
}

// Records `value` for `flag`, written at `position` (none for a bare boolean flag), or returns
// the error of a value a boolean flag cannot take.
std::optional<std::string> assign(ParsedFlags* parsed, const Flag& flag, std::string value,
                                  std::optional<ArgumentPosition> position) {
  bool ignored;
  // A boolean flag's value must be one of parseBool's words. The parsed result is dropped because
  // the word is stored as written and read again later.
  if (flag.kind == FlagKind::kBool && !parseBool(value, &ignored)) {
    return "invalid argument " + quote(value) + " for " + quote(flagNames(flag)) +
           " flag: parsing " + quote(value) + ": invalid syntax";
  }
  // Only the last value of a flag counts, so one entry per flag is kept: memory stays small
  // whatever the number of words.
  for (Assignment& earlier : parsed->assignments) {
    if (earlier.flag.name == flag.name) {
      // The replaced value is wiped before the new one takes its place, so a value given twice
      // does not linger as written.
      posix::wipe(earlier.value);
      earlier.value = std::move(value);
      if (position) earlier.positions.push_back(*position);
      return std::nullopt;
    }
  }
  // Each flag gets at most one entry, and FlagSet names are unique, so the reservation in
  // parseFlags covers every push here.
  parsed->assignments.push_back({flag, std::move(value), {}});
  if (position) parsed->assignments.back().positions.push_back(*position);
  return std::nullopt;
}

// "--name", "--name=value" or "--name value"; advances `*next` past a value taken from args.
std::optional<std::string> parseLong(ParsedFlags* parsed, const FlagSet& flags,
                                     const std::vector<std::string>& args, size_t* next) {
  // The caller has already moved `*next` past this word, hence the minus one. parseFlags sends
  // "--" elsewhere and only words that start with two dashes here, so `name` holds at least one
  // byte.
  const std::string& word = args[*next - 1];
  std::string_view name = std::string_view(word).substr(2);
  if (name[0] == '-' || name[0] == '=') return "bad flag syntax: " + escapeForTerminal(word);
  size_t equals = name.find('=');
  const Flag* flag = flags.findLong(name.substr(0, equals));
  if (flag == nullptr) return "unknown flag: --" + escapeForTerminal(name.substr(0, equals));
  if (equals != std::string_view::npos) {
    // The offset counts the dashes, the name and the sign: "--token=t" gives 2 + 5 + 1 = 8.
    return assign(parsed, *flag, std::string(name.substr(equals + 1)),
                  ArgumentPosition{*next - 1, 2 + equals + 1});
  }
  if (flag->kind == FlagKind::kBool) return assign(parsed, *flag, "true", std::nullopt);
  // The next word is taken whole, even when it looks like a flag, so "--out --" sets out to "--".
  if (*next < args.size()) {
    size_t word = (*next)++;
    return assign(parsed, *flag, args[word], ArgumentPosition{word, 0});
  }
  parsed->valueMissing = flag;
  return "flag needs an argument: " + escapeForTerminal(word);
}

// "-x", a group "-xyz", "-x=value", "-xvalue" or "-x value" for the last letter of a group.
std::optional<std::string> parseShort(ParsedFlags* parsed, const FlagSet& flags,
                                      const std::vector<std::string>& args, size_t* next) {
  const size_t word = *next - 1;
  const std::string_view whole = args[word];
  std::string_view letters = whole.substr(1);
  // Where in the word a value that starts `skip` bytes into `letters` begins.
  auto at = [&](size_t skip) {
    // `letters` shrinks from the front as flags are taken, so its distance from the word's start
    // follows the current letter. In "-qo=PATH", after q, letters starts at 2, so at(2) gives 4.
    return ArgumentPosition{word, static_cast<size_t>(letters.data() - whole.data()) + skip};
  };
  while (!letters.empty()) {
    const Flag* flag = flags.findShort(letters[0]);
    if (flag == nullptr) {
      return "unknown shorthand flag: " + quoteChar(letters[0]) + " in -" +
             escapeForTerminal(letters);
    }
    std::optional<std::string> error;
    // The "=" form needs a byte after the sign. "-o=" falls through and gives out the value "=",
    // while after a boolean, as in "-q=", the "=" is next read as an unknown letter.
    if (letters.size() > 2 && letters[1] == '=') {
      error = assign(parsed, *flag, std::string(letters.substr(2)), at(2));
      letters = {};
    } else if (flag->kind == FlagKind::kBool) {
      error = assign(parsed, *flag, "true", std::nullopt);
      letters.remove_prefix(1);
    } else if (letters.size() > 1) {
      error = assign(parsed, *flag, std::string(letters.substr(1)), at(1));
      letters = {};
    } else if (*next < args.size()) {
      size_t valueWord = (*next)++;
      error = assign(parsed, *flag, args[valueWord], ArgumentPosition{valueWord, 0});
      letters = {};
    } else {
      parsed->valueMissing = flag;
      return "flag needs an argument: " + quoteChar(letters[0]) + " in -" +
             escapeForTerminal(letters);
    }
    if (error) return error;
  }
  return std::nullopt;
}

}  // namespace

const Flag* FlagSet::findLong(std::string_view name) const {
  for (const auto* list : {&local, &inherited}) {
    for (const Flag& flag : *list) {
      if (flag.name == name) return &flag;
    }
  }
  return nullptr;
}

const Flag* FlagSet::findShort(char shorthand) const {
  // 0 marks a flag without a shorthand, so a word "-" followed by a NUL byte must not match those
  // flags.
  if (shorthand == 0) return nullptr;
  // Local flags come first, so a local flag wins a shorthand it shares with an inherited one.
  for (const auto* list : {&local, &inherited}) {
    for (const Flag& flag : *list) {
      if (flag.shorthand == shorthand) return &flag;
    }
  }
  return nullptr;
}

FlagSet flagSet(const Command& command, bool withHelp) {
  FlagSet set;
  // A flag is added only when no flag of that name is known yet, in either list. Earlier
  // definitions therefore shadow later ones: the command's own flags, then its persistent ones,
  // then each ancestor's from the nearest up.
  auto add = [&set](std::vector<Flag>* list, const Flag& flag) {
    if (set.findLong(flag.name) == nullptr) list->push_back(flag);
  };
  for (const Flag& flag : command.flags) add(&set.local, flag);
  for (const Flag& flag : command.persistentFlags) add(&set.local, flag);
  for (const Command* up = command.parent; up != nullptr; up = up->parent) {
    for (const Flag& flag : up->persistentFlags) add(&set.inherited, flag);
  }
  // help takes -h only when no known flag already uses that letter; otherwise it has no shorthand.
  // A flag already named help keeps this one out.
  if (withHelp) {
    add(&set.local, Flag{.name = "help",
                         .shorthand = set.findShort('h') == nullptr ? 'h' : '\0',
                         .kind = FlagKind::kBool,
                         .usage = "help for " + command.name(),
                         .defaultText = "false"});
  }
  return set;
}

Resolution resolve(const Command& root, const std::vector<std::string>& args) {
  const Command* command = &root;
  std::vector<size_t> words = allWords(args);
  std::optional<std::string> error;
  for (;;) {
    // Flags are rebuilt for each command reached and leave out help, so "-h alpha" takes alpha as
    // the value of -h and stays at the root.
    std::optional<size_t> word = firstCommandWord(args, words, flagSet(*command, false));
    if (!word) break;
    const std::string& name = args[words[*word]];
    const Command* next = findChild(*command, name);
    if (next == nullptr) {
      // Only a root with subcommands refuses an unknown word. Below it, the word stays as a
      // positional argument for the command reached.
      if (command->parent == nullptr && !command->children.empty()) {
        error = "unknown command " + quote(name) + " for " + quote(command->path()) +
                suggestions(*command, name);
      }
      break;
    }
    // Removing the command word lets the next round search the remaining words from the start.
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(*word));
    command = next;
  }
  Resolution resolution{command, {}, std::move(words), std::move(error)};
  resolution.args.reserve(resolution.origin.size());
  for (size_t index : resolution.origin) resolution.args.push_back(args[index]);
  return resolution;
}

void wipeWords(std::vector<std::string>& words) {
  for (std::string& word : words) posix::wipe(word);
  words.clear();
}

std::string suggestions(const Command& root, std::string_view word) {
  std::string names;
  for (const Command* sub : root.children) {
    if (!offered(*sub)) continue;
    std::string name = sub->name();
    if (suggestable(name, word)) names += "\t" + name + "\n";
  }
  return names.empty() ? "" : "\n\nDid you mean this?\n" + names;
}

bool parseBool(std::string_view word, bool* value) {
  static constexpr std::string_view kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
  for (std::string_view accepted : kTrue) {
    // The comma expression stores the value, then returns true. With no match, `*value` is left as
    // it was.
    if (word == accepted) return *value = true, true;
  }
  for (std::string_view accepted : kFalse) {
    if (word == accepted) return *value = false, true;
  }
  return false;
}

ParsedFlags parseFlags(const FlagSet& flags, const std::vector<std::string>& args) {
  ParsedFlags parsed;
  // One entry per flag at most: the entries never move, so no copy of a value stays behind in
  // memory given back.
  parsed.assignments.reserve(flags.local.size() + flags.inherited.size());
  for (size_t next = 0; next < args.size();) {
    const std::string& word = args[next++];
    // "" and "-" are too short to be flags and count as positional words.
    if (word.size() < 2 || word[0] != '-') {
      parsed.positional.push_back(word);
    } else if (word == "--") {
      parsed.ended = true;
      // Everything after "--" is positional, even words that look like flags.
      parsed.positional.insert(parsed.positional.end(), args.begin() + next, args.end());
      break;
    } else {
      parsed.error = word[1] == '-' ? parseLong(&parsed, flags, args, &next)
                                    : parseShort(&parsed, flags, args, &next);
      if (parsed.error) break;
    }
  }
  return parsed;
}

Plan plan(const Command& root, const std::vector<std::string>& args) {
  // A real subcommand with the request's name wins over the request.
  if (std::optional<size_t> word = firstCommandWord(args, allWords(args), flagSet(root, false));
      word && (args[*word] == kCompleteRequest || args[*word] == kCompleteRequestNoDesc) &&
      findChild(root, args[*word]) == nullptr) {
    Plan request{.action = Plan::Action::kComplete, .command = &root, .args = args};
    request.descriptions = args[*word] == kCompleteRequest;
    // Only the request word is removed. Flags before it and words after it stay, so {"-q",
    // "__completeNoDesc", ""} asks about [-q][].
    request.args.erase(request.args.begin() + static_cast<std::ptrdiff_t>(*word));
    return request;
  }

  Resolution resolution = resolve(root, args);
  const Command& command = *resolution.command;
  if (resolution.error) {
    return {
        .action = Plan::Action::kUnknownCommand, .command = &command, .error = *resolution.error};
  }
  ParsedFlags parsed = parseFlags(flagSet(command, true), resolution.args);
  // `parsed` holds its own copies of values and positional words, so the copies made by resolve
  // can be wiped now.
  wipeWords(resolution.args);
  for (Assignment& assignment : parsed.assignments) {
    for (ArgumentPosition& position : assignment.positions) {
      // For {"-q", "alpha", "--token", "a"}, the words parsed are [-q, --token, a] with origin [0,
      // 2, 3], so the value at index 2 becomes word 3.
      position.word = resolution.origin[position.word];
    }
  }
  if (parsed.error) {
    return {.action = Plan::Action::kBadArguments, .command = &command, .error = *parsed.error};
  }
  bool help = false;
  for (const Assignment& assignment : parsed.assignments) {
    // Only a boolean flag named help counts, and only its last value is kept, so "-h --help=false"
    // runs. That value has already passed parseBool in assign.
    if (assignment.flag.name == "help" && assignment.flag.kind == FlagKind::kBool) {
      parseBool(assignment.value, &help);
    }
  }
  // Help is decided before the argument check, so "completion bash extra -h" prints help rather
  // than an error.
  if (help || !command.run) {
    return {.action = Plan::Action::kHelp,
            .command = &command,
            .assignments = std::move(parsed.assignments)};
  }
  if (command.rejectsArgs && !parsed.positional.empty()) {
    return {.action = Plan::Action::kBadArguments,
            .command = &command,
            .error =
                "unknown command " + quote(parsed.positional[0]) + " for " + quote(command.path())};
  }
  return {.action = Plan::Action::kRun,
          .command = &command,
          .args = std::move(parsed.positional),
          .assignments = std::move(parsed.assignments)};
}

}  // namespace cli
