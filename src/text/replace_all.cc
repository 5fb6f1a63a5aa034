/*
 * Copies the text between matches, and `to` for each match, into one string.
 */
#include "text/replace_all.h"

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  for (size_t at; (at = text.find(from)) != std::string_view::npos;) {
    out.append(text.substr(0, at)).append(to);
    // Resumes after the match: "aaa" with "aa" gives "ba".
    text.remove_prefix(at + from.size());
  }
  return out.append(text);
}
