/*
 * Classifies code points by the Unicode White_Space list and trims such characters from both ends
 * of UTF-8 text, decoding it one character at a time.
 */
#include "text/white_space.h"

#include "text/utf8.h"

bool isWhiteSpace(char32_t code) {
  switch (code) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return code >= 0x2000 && code <= 0x200A;
  }
}

std::string_view trimWhiteSpace(std::string_view text) {
  // begin keeps size() until a non-blank character appears, so all-blank or empty text fails begin
  // < end and yields an empty view.
  size_t begin = text.size(), end = 0;
  for (size_t pos = 0; pos < text.size();) {
    DecodedChar c = decodeUTF8(text.substr(pos));
    if (!isWhiteSpace(c.code)) {
      if (begin == text.size()) begin = pos;
      end = pos + c.width;
    }
    pos += c.width;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}
