#include "text/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapeForTerminal, EscapesOnlyWhatDoesNotPrint) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"/srv/cfg/site-17-December-2026-00:00:51.yaml",
       "/srv/cfg/site-17-December-2026-00:00:51.yaml"},
      {"C:\\dir \"q\" 'x' \\x41", "C:\\dir \"q\" 'x' \\x41"},  // printing text as it stands
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      // A name from a certificate that would set the title, clear the screen and print a
      // green line of its own.
      {"\x1b]0;PWNED\x07\x1b[2J\x1b[1;32mCertificate OK\x1b[0m",
       "\\x1b]0;PWNED\\a\\x1b[2J\\x1b[1;32mCertificate OK\\x1b[0m"},
      {"\xc2\x9b"
       "2J\xc2\x85",
       "\\u009b2J\\u0085"},
      {"tab\tline\n", "tab\\tline\\n"},
      {"\xff\xfe", "\\xff\\xfe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeForTerminal(c.in), c.out) << testing::PrintToString(c.in);
  }
}

TEST(EscapeNonPrinting, WritesWhatDoesNotPrintAsAnEscape) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"airgap", "airgap"},
      {"a b", "a b"},
      {"say \"hi\" 'x'", "say \"hi\" 'x'"},  // no quote mark asked for: quotes stand
      {"back\\slash \\x41", "back\\\\slash \\\\x41"},
      {"tab\there\nline\r\a\b\f\v", "tab\\there\\nline\\r\\a\\b\\f\\v"},
      {std::string("nul\0esc\x1b[31m\x7f", 13), "nul\\x00esc\\x1b[31m\\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xff\xc3(", "\\xff\\xc3("},            // broken UTF-8, byte by byte
      {"\xc0\xaf", "\\xc0\\xaf"},              // overlong slash
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},     // surrogate
      {"\xe2\x82", "\\xe2\\x82"},              // cut short at the end
      {"\xc2\x85\xc2\xa0", "\\u0085\\u00a0"},  // C1 control, no-break space
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},  // the one-byte control sequence introducer
      {"\xe2\x80\x8b\xef\xbb\xbf", "\\u200b\\ufeff"},
      {"\xe2\x80\xae"
       "evil",
       "\\u202eevil"},                   // right-to-left override
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},  // a real U+FFFD prints
      {"\xf3\xa0\x80\x81", "\\U000e0001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeNonPrinting(c.in), c.out) << testing::PrintToString(c.in);
  }
}

TEST(EscapeNonPrinting, EscapesTheQuoteMarkItIsGiven) {
  EXPECT_EQ(escapeNonPrinting("say \"hi\" 'x'", '"'), "say \\\"hi\\\" 'x'");
  EXPECT_EQ(escapeNonPrinting("say \"hi\" 'x'", '\''), "say \"hi\" \\'x\\'");
  EXPECT_EQ(escapeNonPrinting("\\'", '\''), "\\\\\\'");
}

}  // namespace
