/*
 * Decodes one UTF-8 character at a time and tests code points for white space; trimWhiteSpace
 * walks text with decodeUtf8, so an invalid byte advances one byte and never counts as blank.
 */
#include "console/text.h"

DecodedChar decodeUtf8(std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const DecodedChar invalid{0xFFFD, 1, false};
  unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, false};
  size_t length;
  char32_t code;
  // The bounds of the second byte rule out overlong forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // 0xC0 and 0xC1 are left out because they only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    // For E0 80 AF, low becomes A0, so 80 fails and the result is U+FFFD of width 1.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return invalid;
  }
  for (size_t i = 1; i < length; ++i) {
    // Input ended inside a sequence still valid so far, so more bytes could complete it.
    if (i >= bytes.size()) return {0xFFFD, 1, true};
    unsigned char next = byte(i);
    if (next < low || next > high) return invalid;
    // Only the second byte has narrowed bounds.
    low = 0x80;
    high = 0xBF;
    code = code << 6 | (next & 0x3F);
  }
  return {code, length, false};
}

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
  // Empty or all-blank text never moves begin below end, so it yields an empty view.
  size_t begin = text.size(), end = 0;
  for (size_t pos = 0; pos < text.size();) {
    DecodedChar c = decodeUtf8(text.substr(pos));
    if (!isWhiteSpace(c.code)) {
      if (begin == text.size()) begin = pos;
      end = pos + c.width;
    }
    pos += c.width;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}
