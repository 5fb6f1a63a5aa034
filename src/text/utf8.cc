/*
 * Reads and writes UTF-8 one code point at a time: decodeUTF8 takes the sequence at the front of a
 * view and gives its width, which callers skip whether or not it was valid, and appendUTF8 writes
 * a code point back.
 */
#include "text/utf8.h"

// Reads bytes[0] unchecked, so `bytes` must not be empty.
DecodedChar decodeUTF8(std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Width 1 makes callers drop just the first byte and decode again from the next one.
  const DecodedChar invalid{.code = 0xFFFD, .width = 1, .truncated = false, .valid = false};
  unsigned char lead = byte(0);
  if (lead < 0x80) return {.code = lead, .width = 1};
  size_t length;
  char32_t code;
  // The bounds of the second byte rule out overlong forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 would only give overlong forms of ASCII, so they fall to invalid.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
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
    // Input that ends mid-sequence is flagged truncated, still with width 1.
    if (i >= bytes.size()) return {.code = 0xFFFD, .width = 1, .truncated = true, .valid = false};
    unsigned char next = byte(i);
    if (next < low || next > high) return invalid;
    // Only the second byte has narrowed bounds; later ones take any continuation byte.
    low = 0x80;
    high = 0xBF;
    code = code << 6 | (next & 0x3F);
  }
  return {.code = code, .width = length};
}

void appendUTF8(std::string* out, char32_t code) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}
