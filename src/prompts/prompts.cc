/*
 * Implements the basic prompts on a Console. The looping routines read through readAnswer, which
 * turns the end of input into InputEnded; the two default routines read directly and fall back to
 * their default instead of asking again. promptPassword trims, base64-encodes and wipes what the
 * password reader returns, and promptMultipleValues checks each comma-separated piece of a whole
 * line as a subnet ID.
 */
#include "prompts/prompts.h"

#include <algorithm>
#include <charconv>

#include "pki/base64.h"
#include "posix/wipe.h"
#include "prompts/patterns.h"
#include "text/case_fold.h"
#include "text/escape.h"
#include "text/white_space.h"

namespace {

// Reads one word for a routine that would otherwise ask again for ever: with nothing left to
// read there is no answer to wait for.
void readAnswer(Console& console, std::string* answer) {
  // Checked before reading: otherwise a looping caller could be left asking again with no input to
  // answer it.
  if (console.atEnd()) throw InputEnded{};
  console.readWord(answer);
}

// An optional sign, then one or more ASCII digits and nothing else, within the 64-bit range.
bool parseInt64(std::string_view text, int64_t* value) {
  // The sign is handled here because std::from_chars takes a leading '-' but not '+': "+42"
  // becomes "42", "-7" stays "-7", and "+" or "-" alone leaves nothing and fails.
  std::string digits;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    if (text[0] == '-') digits = "-";
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  digits.append(text);
  const char* end = digits.data() + digits.size();
  auto [stop, error] = std::from_chars(digits.data(), end, *value);
  // A value beyond the 64-bit range, such as 9223372036854775808, gives result_out_of_range and so
  // false; -9223372036854775808 still fits.
  return error == std::errc() && stop == end;
}

}  // namespace

std::string promptWithDefault(Console& console, std::string_view message,
                              std::string_view defaultValue) {
  console.print(std::string(message).append(" (default: ").append(defaultValue).append("): "));
  std::string answer;
  console.readWord(&answer);
  return answer.empty() ? std::string(defaultValue) : answer;
}

int64_t promptIntWithDefault(Console& console, std::string_view message, int64_t defaultValue) {
  std::string shown = std::to_string(defaultValue);
  console.print(std::string(message).append(" (default: ").append(shown).append("): "));
  std::string answer;
  console.readWord(&answer);
  if (answer.empty()) return defaultValue;
  int64_t value;
  if (parseInt64(answer, &value)) return value;
  // An answer such as 12abc or one past the 64-bit range is not asked again; it is reported and
  // the default used.
  console.redLine("Invalid input, using default value: " + shown);
  return defaultValue;
}

bool promptBool(Console& console, std::string_view message, std::string_view docLink) {
  // Kept across attempts: an empty line after a refused word is refused like that word.
  std::string answer;
  for (;;) {
    console.print(std::string(message).append(" (yes/no) : "));
    readAnswer(console, &answer);
    std::string folded = lowerASCII(answer);
    if (folded == "yes" || folded == "y") return true;
    if (folded == "no" || folded == "n") return false;
    console.redLine("Invalid input. Please enter 'yes', 'no', 'y', or 'n'.");
    console.blueLine(docLink);
  }
}

std::string promptNonEmpty(Console& console, std::string_view message, std::string_view docLink) {
  std::string answer;
  for (;;) {
    console.print(message);
    readAnswer(console, &answer);
    if (!answer.empty()) return answer;
    console.redLine("This field cannot be empty. Please provide a value.");
    console.blueLine(docLink);
  }
}

std::string promptSecret(Console& console, std::string_view message, std::string_view docLink) {
  // hidden lives until promptNonEmpty returns or throws, so every repetition of the question is
  // read hidden.
  HiddenAnswers hidden(console);
  return promptNonEmpty(console, message, docLink);
}

std::string promptPassword(Console& console, std::string_view promptText) {
  for (;;) {
    std::string password;
    if (TerminalOutcome read = console.readPassword(promptText, &password); !read.ok()) {
      // Asking again would meet the same error: the run ends here, said once.
      console.redLine("\nError reading password: " + *read.error);
      throw InputEnded{*read.error, true};
    }
    // trimmed points into password, so it must be encoded before password is wiped.
    std::string_view trimmed = trimWhiteSpace(password);
    if (trimmed.empty()) {
      console.redLine("\nPassword cannot be empty. Please enter a valid password.");
      continue;
    }
    // The operator's Enter was not echoed.
    console.print("\n");
    std::string encoded = encodeBase64(trimmed);
    posix::wipe(password);
    return encoded;
  }
}

std::vector<std::string> promptMultipleValues(Console& console, std::string_view message,
                                              std::string_view docLink) {
  for (;;) {
    console.print(
        std::string(message).append(" (e.g., subnet-12345678,subnet-90abcdef,subnet-1a2b3c4d): "));
    std::string line = console.readLine();
    std::vector<std::string> ids;
    std::string_view rest = line;
    for (;;) {
      // Split at every comma: "a, b" gives a and b, while "a," or an empty line gives an empty
      // piece that no subnet ID matches, so the whole line is refused.
      size_t comma = rest.find(',');
      ids.emplace_back(trimWhiteSpace(rest.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    auto refused = std::find_if(ids.begin(), ids.end(),
                                [&](const std::string& id) { return !matchesSubnetID(id); });
    if (refused == ids.end()) return ids;
    // Only the first refused piece is named, escaped since it is echoed from the operator's input.
    console.redLine("Invalid subnet ID: " + escapeForTerminal(*refused) +
                    ". Please enter valid subnet IDs (e.g., "
                    "subnet-12345678,subnet-90abcdef,subnet-1a2b3c4d).");
    console.blueLine(docLink);
  }
}
