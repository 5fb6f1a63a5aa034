#include "text/graphemes.h"

#include <utf8proc.h>

#include <algorithm>

#include "text/utf8.h"

namespace {

bool isAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

bool isRegionalIndicator(char32_t code) { return code >= 0x1F1E6 && code <= 0x1F1FF; }

}  // namespace

size_t graphemeLength(std::string_view text) {
  DecodedChar first = decodeUtf8(text);
  if (!first.valid) return 1;
  // Joining an ASCII character to what follows takes a CR LF pair or a mark after it; the
  // common case, a run of ASCII, breaks at once without the tables.
  if (text.size() > first.width && isAscii(text[0]) && isAscii(text[1]) &&
      !(text[0] == '\r' && text[1] == '\n')) {
    return 1;
  }
  utf8proc_int32_t state = 0;
  char32_t before = first.code;
  size_t at = first.width;
  while (at < text.size()) {
    DecodedChar c = decodeUtf8(text.substr(at));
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
  while (from > 0 && !(isAscii(text[from - 1]) && isAscii(text[from]) &&
                       !(text[from - 1] == '\r' && text[from] == '\n'))) {
    --from;
  }
  size_t start = from;
  for (size_t at = from; at < end; at += graphemeLength(text.substr(at, end - at))) start = at;
  return start;
}

int graphemeColumns(std::string_view cluster) {
  int columns = 0;
  int indicators = 0;
  while (!cluster.empty()) {
    DecodedChar c = decodeUtf8(cluster);
    if (!c.valid) return 1;
    if (isRegionalIndicator(c.code)) ++indicators;
    columns = std::max(columns, utf8proc_charwidth(static_cast<utf8proc_int32_t>(c.code)));
    cluster.remove_prefix(c.width);
  }
  // A pair of regional indicators is a flag, drawn as one wide emoji.
  if (indicators == 2) return 2;
  return std::min(columns, 2);
}
