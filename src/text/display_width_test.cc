#include "text/display_width.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayColumns, NarrowWideAndNone) {
  const struct {
    char32_t code;
    int columns;
  } cases[] = {
      {U'a', 1},      {U'\u00e9', 1}, {U'\u20ac', 1},  // Latin, a currency sign
      {0x1B, 0},      {0x7F, 0},      {0x9B, 0},       // C0, DEL, C1 controls
      {0x0301, 0},    {0x200B, 0},    {0xFEFF, 0},     // combining acute, zero width, BOM
      {0xE0041, 0},                                    // a tag character
      {U'\u6f22', 2}, {0xAC00, 2},    {0xFF21, 2},     // CJK, Hangul, full-width A
      {0x1F600, 2},   {0x20000, 2},                    // an emoji, CJK extension B
      {0x1100, 2},    {0x115F, 2},    {0x1160, 1},     // the edges of a range
      {0x2FFFD, 2},   {0x2FFFE, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(displayColumns(c.code), c.columns) << std::hex << static_cast<unsigned>(c.code);
  }
}

}  // namespace
