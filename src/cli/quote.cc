#include "cli/quote.h"

#include "text/escape.h"
#include "text/utf8.h"

namespace cli {
namespace {

bool backQuotable(std::string_view word) {
  while (!word.empty()) {
    DecodedChar c = decodeUTF8(word);
    word.remove_prefix(c.width);
    // A tab is shown as it is; every other character that does not print needs an escape,
    // which only double quotes can carry.
    if (!c.valid || c.code == '`' || (!isPrinting(c.code) && c.code != '\t')) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string quote(std::string_view text) { return '"' + escapeNonPrinting(text, '"') + '"'; }

std::string quoteChar(unsigned char c) {
  std::string character;
  appendUTF8(&character, c);
  return '\'' + escapeNonPrinting(character, '\'') + '\'';
}

std::string quoteList(const std::vector<std::string>& words) {
  std::string out = "[";
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out.push_back(' ');
    out += backQuotable(words[i]) ? "`" + words[i] + "`" : quote(words[i]);
  }
  out.push_back(']');
  return out;
}

}  // namespace cli
