#include "text/graphemes.h"

#include <utf8proc.h>

#include <algorithm>

#include "text/utf8.h"

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

bool isASCII(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

// The marks that stand before the text they belong to (Unicode's Prepended_Concatenation_Mark):
// format characters, but drawn, and given a column of their own by terminals and glibc.
bool isPrependedConcatenationMark(char32_t code) {
  return (code >= 0x0600 && code <= 0x0605) || code == 0x06DD || code == 0x070F || code == 0x0890 ||
         code == 0x0891 || code == 0x08E2 || code == 0x110BD || code == 0x110CD;
}

// utf8proc's width, but as terminals draw: a spacing mark takes at least a column of its own, a
// prepended concatenation mark one, and the vowels and final consonants of conjoining Hangul join
// the syllable's first column pair.
int codePointColumns(char32_t code) {
  auto point = static_cast<utf8proc_int32_t>(code);
  if ((code >= 0x1160 && code <= 0x11FF) || (code >= 0xD7B0 && code <= 0xD7FF)) return 0;
  if (isPrependedConcatenationMark(code)) return 1;
  int width = utf8proc_charwidth(point);
  if (utf8proc_category(point) == UTF8PROC_CATEGORY_MC) return std::max(width, 1);
  return width;
}

}  // namespace

size_t graphemeLength(std::string_view text) {
  DecodedChar first = decodeUTF8(text);
  if (!first.valid) return 1;
  // Joining an ASCII character to what follows takes a CR LF pair or a mark after it; the
  // common case, a run of ASCII, breaks at once without the tables.
  if (text.size() > first.width && isASCII(text[0]) && isASCII(text[1]) &&
      !(text[0] == '\r' && text[1] == '\n')) {
    return 1;
  }
  utf8proc_int32_t state = 0;
  char32_t before = first.code;
  size_t at = first.width;
  while (at < text.size()) {
    DecodedChar c = decodeUTF8(text.substr(at));
    if (!c.valid) break;
    if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(before),
                                         static_cast<utf8proc_int32_t>(c.code), &state)) {
      break;
    }
    before = c.code;
    at += c.width;
  }
  return at;
}

size_t previousGrapheme(std::string_view text, size_t end) {
  // Between two ASCII characters (but CR LF) there is always a boundary, and no state carries
  // across it: the walk forward starts at the last such place before `end`.
  size_t from = end - 1;
  while (from > 0 && !(isASCII(text[from - 1]) && isASCII(text[from]) &&
                       !(text[from - 1] == '\r' && text[from] == '\n'))) {
    --from;
  }
  size_t start = from;
  for (size_t at = from; at < end; at += graphemeLength(text.substr(at, end - at))) start = at;
  return start;
}

// 0 for controls, combining and zero-width characters, the vowels and final consonants of
// conjoining Hangul and what a zero-width joiner joins; 2 for wide and full-width characters,
// emoji and the wide spacing marks; 1 for the rest (the other spacing marks and the prepended
// concatenation marks included). A flag takes 2, an emoji with a skin tone 4, a family joined by
// ZWJ 2. A byte that is not UTF-8 takes 1, as the U+FFFD it is shown as.
int graphemeColumns(std::string_view cluster) {
  // Terminals give each code point of a cluster its own columns, a mark none: a skin-toned
  // emoji takes four, a flag two, a Devanagari vowel sign one more than its consonant. What a
  // zero-width joiner joins is drawn in the glyph before it.
  int columns = 0;
  bool joined = false;
  while (!cluster.empty()) {
    DecodedChar c = decodeUTF8(cluster);
    if (!c.valid) return columns + 1;
    if (!joined) columns += codePointColumns(c.code);
    joined = c.code == kZeroWidthJoiner;
    cluster.remove_prefix(c.width);
  }
  return columns;
}
