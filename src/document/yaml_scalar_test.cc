#include "document/yaml_scalar.h"

#include <gtest/gtest.h>

namespace {

std::string scalar(std::string_view value) {
  std::string out;
  appendScalar(out, value);
  return out;
}

std::string quotedContent(std::string_view value) {
  std::string out;
  appendDoubleQuotedContent(out, value);
  return out;
}

// yaml-cpp takes some characters stricter readers refuse or fold; these pin the rule itself.
TEST(YAMLScalarTest, EscapesWhatAStrictReaderWouldRefuseOrFold) {
  struct Case {
    std::string value;
    std::string content;
  } cases[] = {
      {"plain text, ünïcödé ☃ 😀", "plain text, ünïcödé ☃ 😀"},
      {"\"q\" \\", "\\\"q\\\" \\\\"},
      {"\t\n\r", "\\t\\n\\r"},
      {std::string("\0\x01\x1b\x7f", 4), "\\x00\\x01\\x1B\\x7F"},
      {"\xc2\x80\xc2\x85\xc2\x9f\xc2\xa0", "\\x80\\x85\\x9F\xc2\xa0"},  // C1 controls, then NBSP
      {"\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029"},                   // YAML 1.1 line breaks
      {"\xef\xbb\xbf\xef\xbf\xbe\xef\xbf\xbf", "\\uFEFF\\uFFFE\\uFFFF"},
      // Not UTF-8: a lone continuation byte, a truncated sequence, an overlong form, an encoded
      // surrogate and a code point above U+10FFFF, each byte on its own.
      {"\x80", "\\x80"},
      {"\xe2\x82", "\\xE2\\x82"},
      {"\xc0\xaf", "\\xC0\\xAF"},
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(quotedContent(c.value), c.content) << c.value;
}

TEST(YAMLScalarTest, KeepsPlainWhatReadsBackAsTheSameString) {
  for (const char* value : {"ctl.example.com",
                            "/srv/install files/v1.2",
                            "ops+1@example.com",
                            "a:b",
                            "a#b",
                            "-flag",
                            "?x",
                            ":x",
                            "a,b[c]{d}",
                            "it's",
                            "1a",
                            "0x",
                            "e3",
                            "1.2.3a",
                            "12:60",
                            "2024-1",
                            "2024-01-02x",
                            "yes please",
                            "Nope",
                            "TRUE1",
                            "say \"hi\"",
                            ".",
                            "._",
                            "ünïcödé"}) {
    EXPECT_TRUE(isPlainString(value)) << value;
    EXPECT_EQ(scalar(value), value);
  }
}

TEST(YAMLScalarTest, QuotesWhatWouldReadBackOtherwise) {
  struct Case {
    const char* value;
    const char* written;
  } cases[] = {
      {"", "\"\""},
      {"yes", "\"yes\""},
      {"Off", "\"Off\""},
      {"NULL", "\"NULL\""},
      {"~", "\"~\""},
      {"0x_1F", "\"0x_1F\""},
      {"-1_000.5e-3", "\"-1_000.5e-3\""},
      {"1.2.3", "\"1.2.3\""},
      {"+.Inf", "\"+.Inf\""},
      {"12:30:15", "\"12:30:15\""},
      {"2001-12-14t21:59:43.10-05:00", "\"2001-12-14t21:59:43.10-05:00\""},
      {"<<", "\"<<\""},
      {"- a", "\"- a\""},
      {"a: b", "\"a: b\""},
      {"a #b", "\"a #b\""},
      {"end:", "\"end:\""},
      {" x", "\" x\""},
      {"x ", "\"x \""},
      {"a\tb", "\"a\\tb\""},
      {"\"hi\" said", "\"\\\"hi\\\" said\""},
      {"nel\xc2\x85", "\"nel\\x85\""},
      {"\xef\xbb\xbf"
       "bom",
       "\"\\uFEFFbom\""},
      {"bad\xff", "\"bad\\xFF\""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(isPlainString(c.value)) << c.value;
    EXPECT_EQ(scalar(c.value), c.written) << c.value;
  }
}

}  // namespace
