// Quoting of words inside messages, so that blanks, control characters and broken UTF-8 in what
// the operator typed show up unambiguously.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

/// `text` in double quotes, escaped by escapeNonPrinting with `"` as the quote mark: every
/// control, broken byte and character that does not print shows as an escape.
std::string quote(std::string_view text);

/// One byte as a character literal in single quotes, read as the character of that code
/// (0 to 255), escaped like `quote` (with `'` escaped instead of `"`).
std::string quoteChar(unsigned char c);

/// The words in square brackets, separated by blanks, each in back quotes, or in double quotes
/// as `quote` writes them when back quotes cannot hold it (a back quote, a control other than
/// tab, a byte-order mark or broken UTF-8 in it).
std::string quoteList(const std::vector<std::string>& words);

}  // namespace cli
