#include "cli/quote.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(Quote, EscapesWhatWouldBeAmbiguous) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", "\"\""},
      {"airgap", "\"airgap\""},
      {"a b", "\"a b\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"tab\there\nline\r\a\b\f\v", "\"tab\\there\\nline\\r\\a\\b\\f\\v\""},
      {std::string("nul\0esc\x1b\x7f", 9), "\"nul\\x00esc\\x1b\\x7f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"\xff\xc3(", "\"\\xff\\xc3(\""},            // broken UTF-8, byte by byte
      {"\xc0\xaf", "\"\\xc0\\xaf\""},              // overlong slash
      {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},     // surrogate
      {"\xc2\x85\xc2\xa0", "\"\\u0085\\u00a0\""},  // C1 control, no-break space
      {"\xe2\x80\x8b\xef\xbb\xbf", "\"\\u200b\\ufeff\""},
      {"\xf3\xa0\x80\x81", "\"\\U000e0001\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.out) << c.out;
}

TEST(Quote, OneByteAsCharacterLiteral) {
  EXPECT_EQ(quoteChar('x'), "'x'");
  EXPECT_EQ(quoteChar('\''), "'\\''");
  EXPECT_EQ(quoteChar('"'), "'\"'");
  EXPECT_EQ(quoteChar('\\'), "'\\\\'");
  EXPECT_EQ(quoteChar('\n'), "'\\n'");
  EXPECT_EQ(quoteChar(0x01), "'\\x01'");
  EXPECT_EQ(quoteChar(0x85), "'\\u0085'");
  EXPECT_EQ(quoteChar(0xc3), "'\xc3\x83'");  // the byte read as U+00C3
}

TEST(Quote, ListUsesBackQuotesWhenTheyHoldTheWord) {
  EXPECT_EQ(quoteList({}), "[]");
  EXPECT_EQ(quoteList({"airgap"}), "[`airgap`]");
  EXPECT_EQ(quoteList({"a b", "c\td"}), "[`a b` `c\td`]");
  EXPECT_EQ(quoteList({"x`y", "new\nline", "\xff", ""}), "[\"x`y\" \"new\\nline\" \"\\xff\" ``]");
  EXPECT_EQ(quoteList({"\xef\xbb\xbf"}), "[\"\\ufeff\"]");
}

}  // namespace
}  // namespace cli
