#include "console/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DecodeUtf8, ValidSequencesAndInvalidBytes) {
  struct Case {
    std::string bytes;
    char32_t code;
    size_t width;
    bool truncated;
  };
  const Case cases[] = {
      {"a", 'a', 1, false},
      {"\xc3\xa9", 0xE9, 2, false},
      {"\xe2\x80\x83", 0x2003, 3, false},
      {"\xf0\x9f\x98\x80", 0x1F600, 4, false},
      {"\xef\xbf\xbd", 0xFFFD, 3, false},  // a real U+FFFD is three bytes wide
      {"\xff", 0xFFFD, 1, false},
      {"\x80", 0xFFFD, 1, false},              // a lone continuation byte
      {"\xc0\xaf", 0xFFFD, 1, false},          // overlong form of '/'
      {"\xe0\x80\xaf", 0xFFFD, 1, false},      // overlong, three bytes
      {"\xed\xa0\x80", 0xFFFD, 1, false},      // a surrogate
      {"\xf4\x90\x80\x80", 0xFFFD, 1, false},  // beyond U+10FFFF
      {"\xe2\x0a", 0xFFFD, 1, false},          // a line feed cuts the sequence short
      {"\xe2\x82", 0xFFFD, 1, true},           // more bytes could still complete it
      {"\xf0", 0xFFFD, 1, true},
  };
  for (const Case& c : cases) {
    DecodedChar d = decodeUtf8(c.bytes);
    EXPECT_EQ(uint32_t{d.code}, uint32_t{c.code}) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.width, c.width) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.truncated, c.truncated) << testing::PrintToString(c.bytes);
  }
}

TEST(WhiteSpace, IsTheUnicodeProperty) {
  for (uint32_t code : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005,
                        0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(isWhiteSpace(code)) << std::hex << code;
  }
  // Zero-width space and the byte-order mark look blank but are not white space.
  for (uint32_t code : {0x00, 0x08, 0x1C, 0x200B, 0x200C, 0x2060, 0xFEFF, 0x180E, 0xFFFD, 0x61}) {
    EXPECT_FALSE(isWhiteSpace(code)) << std::hex << code;
  }
}

TEST(TrimWhiteSpace, RemovesUnicodeBlanksAtBothEndsOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"\xe3\x80\x80x\xc2\xa0", "x"},
      {"  pass word \n", "pass word"},
      {"\xc2\x85value\xe2\x80\xa8", "value"},
      {"\xffx\xff", "\xffx\xff"},  // invalid bytes are kept, never taken for blanks
      {" \xe2\x80\x8b ", "\xe2\x80\x8b"},
  };
  for (const auto& [text, trimmed] : cases) {
    EXPECT_EQ(trimWhiteSpace(text), trimmed) << testing::PrintToString(text);
  }
}

}  // namespace
