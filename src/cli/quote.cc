#include "cli/quote.h"

#include <cstdint>
#include <cstdio>

namespace cli {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 character at the front of `text`; sets `*width` to the bytes it takes.
// Overlong forms, surrogates and codes past U+10FFFF are invalid: one byte, kInvalid.
char32_t decode(std::string_view text, size_t* width) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char b0 = byte(0);
  *width = 1;
  if (b0 < 0x80) return b0;
  size_t length;
  char32_t code;
  char32_t minimum;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, code = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, code = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, code = b0 & 0x07, minimum = 0x10000;
  } else {
    return kInvalid;
  }
  if (text.size() < length) return kInvalid;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return kInvalid;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kInvalid;
  *width = length;
  return code;
}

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

bool printable(char32_t c) {
  for (const auto& range : kNonPrinting) {
    if (c >= range.first && c <= range.last) return false;
  }
  return true;
}

void appendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void appendHex(std::string* out, const char* prefix, int digits, uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%s%0*x", prefix, digits, value);
  out->append(buffer);
}

// Appends `c` as it stands inside quotes delimited by `quoteMark`.
void appendEscaped(std::string* out, char32_t c, char quoteMark) {
  if (c == static_cast<char32_t>(quoteMark) || c == '\\') {
    out->push_back('\\');
    out->push_back(static_cast<char>(c));
    return;
  }
  if (printable(c)) {
    appendUtf8(out, c);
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

bool backQuotable(std::string_view word) {
  while (!word.empty()) {
    size_t width;
    char32_t c = decode(word, &width);
    word.remove_prefix(width);
    if (c == kInvalid || c == 0xFEFF || c == '`' || c == 0x7F || (c < 0x20 && c != '\t')) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    size_t width;
    char32_t c = decode(text, &width);
    if (c == kInvalid) {
      appendHex(&out, "\\x", 2, static_cast<unsigned char>(text[0]));
    } else {
      appendEscaped(&out, c, '"');
    }
    text.remove_prefix(width);
  }
  out.push_back('"');
  return out;
}

std::string quoteChar(unsigned char c) {
  std::string out = "'";
  appendEscaped(&out, c, '\'');
  out.push_back('\'');
  return out;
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
