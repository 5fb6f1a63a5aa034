#include "text/white_space.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
