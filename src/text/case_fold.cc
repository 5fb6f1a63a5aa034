#include "text/case_fold.h"

#include <algorithm>

#include "text/case_fold_table.h"
#include "text/utf8.h"

namespace {

char32_t folded(char32_t code) {
  std::span<const CaseFolding> table = simpleCaseFoldings();
  auto found = std::lower_bound(
      table.begin(), table.end(), code,
      [](const CaseFolding& folding, char32_t wanted) { return folding.from < wanted; });
  return found != table.end() && found->from == code ? found->to : code;
}

}  // namespace

// The Kelvin sign becomes k, Σ and ς become σ; ß stays ß, which only the full folding would turn
// into ss. The result may be shorter or longer than the text.
std::string foldCase(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  while (!text.empty()) {
    DecodedChar decoded = decodeUTF8(text);
    if (!decoded.valid) {
      result += text.front();
    } else {
      appendUTF8(&result, folded(decoded.code));
    }
    text.remove_prefix(decoded.width);
  }
  return result;
}

// Beyond A-Z only the Kelvin sign (into k) and the capital I with dot (into i) lower-case into
// ASCII letters, and none of the words compared holds a k or an i. Case folding would not do: it
// also turns the long s into s.
std::string lowerASCII(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}
