/*
 * Checks decodeUTF8 against a table of byte strings, each with the code point, width and truncated
 * and valid flags it must yield. Also checks appendUTF8 on the lowest and highest code point of
 * every encoded length, then decodes each result back.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DecodeUTF8, ValidSequencesAndInvalidBytes) {
  struct Case {
    std::string bytes;
    char32_t code;
    size_t width;
    bool truncated;
    bool valid;
  };
  // Every invalid row expects width 1, so a caller stepping by width resumes at the very next
  // byte; only rows whose bytes end inside a sequence expect truncated.
  const Case cases[] = {
      {"a", 'a', 1, false, true},
      {std::string(1, '\0'), 0, 1, false, true},
      {"\xc3\xa9", 0xE9, 2, false, true},
      {"\xe2\x80\x83", 0x2003, 3, false, true},
      {"\xf0\x9f\x98\x80", 0x1F600, 4, false, true},
      {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4, false, true},
      {"\xef\xbf\xbd", 0xFFFD, 3, false, true},  // a real U+FFFD is valid and three bytes wide
      {"\xff", 0xFFFD, 1, false, false},
      {"\x80", 0xFFFD, 1, false, false},              // a lone continuation byte
      {"\xc0\xaf", 0xFFFD, 1, false, false},          // overlong form of '/'
      {"\xe0\x80\xaf", 0xFFFD, 1, false, false},      // overlong, three bytes
      {"\xf0\x8f\xbf\xbf", 0xFFFD, 1, false, false},  // overlong, four bytes
      {"\xed\xa0\x80", 0xFFFD, 1, false, false},      // a surrogate
      {"\xf4\x90\x80\x80", 0xFFFD, 1, false, false},  // beyond U+10FFFF
      {"\xe2\x0a", 0xFFFD, 1, false, false},          // a line feed cuts the sequence short
      {"\xe2\x82", 0xFFFD, 1, true, false},           // more bytes could still complete it
      {"\xf0", 0xFFFD, 1, true, false},
  };
  for (const Case& c : cases) {
    DecodedChar d = decodeUTF8(c.bytes);
    // Both sides go through uint32_t so a failure prints the code points as numbers, and
    // PrintToString shows the input bytes escaped.
    EXPECT_EQ(uint32_t{d.code}, uint32_t{c.code}) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.width, c.width) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.truncated, c.truncated) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.valid, c.valid) << testing::PrintToString(c.bytes);
  }
}

TEST(AppendUTF8, EncodesWhatDecodeUTF8Reads) {
  // The pairs are the first and last code point of each encoded length, from one byte up to four.
  const std::pair<char32_t, std::string> cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& [code, bytes] : cases) {
    // Starting from "x" shows that appendUTF8 adds after what the string already holds instead of
    // replacing it.
    std::string out = "x";
    appendUTF8(&out, code);
    EXPECT_EQ(out, "x" + bytes) << std::hex << uint32_t{code};
    // Decoding the expected bytes back must give a valid character with the same code and a width
    // that covers all of them.
    DecodedChar back = decodeUTF8(bytes);
    EXPECT_TRUE(back.valid && back.code == code && back.width == bytes.size())
        << std::hex << uint32_t{code};
  }
}

}  // namespace
