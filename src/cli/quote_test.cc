#include "cli/quote.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

// The escapes themselves are escapeNonPrinting's; these pin what quoting adds to them.
TEST(Quote, EscapesWhatWouldBeAmbiguous) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", "\"\""},
      {"airgap", "\"airgap\""},
      {"a b", "\"a b\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"it's", "\"it's\""},
      {"tab\there\nline", "\"tab\\there\\nline\""},
      {"\xff\xc3(", "\"\\xff\\xc3(\""},
      {"\xe2\x80\x8b\xef\xbb\xbf", "\"\\u200b\\ufeff\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.out) << c.out;
}

TEST(Quote, OneByteAsCharacterLiteral) {
  EXPECT_EQ(quoteChar('x'), "'x'");
  EXPECT_EQ(quoteChar('\''), "'\\''");
  EXPECT_EQ(quoteChar('"'), "'\"'");
  EXPECT_EQ(quoteChar('\\'), "'\\\\'");
  EXPECT_EQ(quoteChar('\n'), "'\\n'");
  EXPECT_EQ(quoteChar(0x00), "'\\x00'");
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
  EXPECT_EQ(quoteList({"\x7f", "\xe2\x82"}), "[\"\\x7f\" \"\\xe2\\x82\"]");
  // A C1 control or another character that does not print needs the double-quoted form.
  EXPECT_EQ(quoteList({"a\xc2\x9b"
                       "2J",
                       "b\xe2\x80\xae"}),
            "[\"a\\u009b2J\" \"b\\u202e\"]");
}

}  // namespace
}  // namespace cli
