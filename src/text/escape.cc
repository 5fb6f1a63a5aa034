#include "text/escape.h"

#include <cstdint>
#include <cstdio>

#include "text/utf8.h"

namespace {

// Ranges of characters that do not print: controls, blanks other than the ASCII one, line and
// paragraph separators, format characters, private use, and U+FFFE and U+FFFF. Unassigned codes
// are not listed and print as they are.
constexpr struct {
  char32_t first, last;
} kNonPrinting[] = {
    {0x00, 0x1F},       {0x7F, 0xA0},       {0xAD, 0xAD},       {0x600, 0x605},
    {0x61C, 0x61C},     {0x6DD, 0x6DD},     {0x70F, 0x70F},     {0x890, 0x891},
    {0x8E2, 0x8E2},     {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},
    {0x2028, 0x202F},   {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},
    {0xE000, 0xF8FF},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0xFFFE, 0xFFFF},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0x10FFFF},
};

void appendHex(std::string* out, const char* prefix, int digits, uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%s%0*x", prefix, digits, value);
  out->append(buffer);
}

void appendEscaped(std::string* out, char32_t c, char quoteMark, bool backslash) {
  if ((quoteMark != '\0' && c == static_cast<char32_t>(quoteMark)) || (backslash && c == '\\')) {
    out->push_back('\\');
    out->push_back(static_cast<char>(c));
    return;
  }
  if (isPrinting(c)) {
    appendUTF8(out, c);
    return;
  }
  switch (c) {
    case '\a':
      out->append("\\a");
      return;
    case '\b':
      out->append("\\b");
      return;
    case '\f':
      out->append("\\f");
      return;
    case '\n':
      out->append("\\n");
      return;
    case '\r':
      out->append("\\r");
      return;
    case '\t':
      out->append("\\t");
      return;
    case '\v':
      out->append("\\v");
      return;
  }
  if (c < 0x20 || c == 0x7F) {
    appendHex(out, "\\x", 2, c);
  } else if (c < 0x10000) {
    appendHex(out, "\\u", 4, c);
  } else {
    appendHex(out, "\\U", 8, c);
  }
}

// Escapes what does not print; `backslash` escapes the backslash too, so that no escape in the
// result can have been typed.
std::string escaped(std::string_view text, char quoteMark, bool backslash) {
  std::string out;
  while (!text.empty()) {
    DecodedChar c = decodeUTF8(text);
    if (c.valid) {
      appendEscaped(&out, c.code, quoteMark, backslash);
    } else {
      appendHex(&out, "\\x", 2, static_cast<unsigned char>(text[0]));
    }
    text.remove_prefix(c.width);
  }
  return out;
}

}  // namespace

bool isPrinting(char32_t code) {
  for (const auto& range : kNonPrinting) {
    if (code >= range.first && code <= range.last) return false;
  }
  return true;
}

// The escapes: \a \b \f \n \r \t \v for those controls, \xHH for other controls and for each
// byte that is not valid UTF-8, \uHHHH or \UHHHHHHHH for the other characters that do not print
// (blanks other than the ASCII space, format characters, private use, U+FFFE, U+FFFF).
// Everything else, unassigned code points included, stands as it is.
std::string escapeNonPrinting(std::string_view text, char quoteMark) {
  return escaped(text, quoteMark, true);
}

std::string escapeForTerminal(std::string_view text) { return escaped(text, '\0', false); }
