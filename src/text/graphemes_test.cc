/*
 * Tests the cluster routines against each other and against outside tables: each sample text is
 * cut forward with graphemeLength and graphemeColumns, then cut again from its end with
 * previousGrapheme, and both cuts must equal the expected list. Marks are then checked one code
 * point at a time. Finally the columns of every single code point are compared with glibc's
 * wcwidth under C.UTF-8, and the two must differ in exactly two listed ranges.
 */
#include "text/graphemes.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

#include "text/utf8.h"

namespace {

// The text cut into its clusters, each with its columns.
std::vector<std::pair<std::string, int>> clusters(std::string_view text) {
  std::vector<std::pair<std::string, int>> out;
  while (!text.empty()) {
    // The loop stops on empty text, so graphemeLength always gets the non-empty text it requires.
    size_t length = graphemeLength(text);
    out.emplace_back(std::string(text.substr(0, length)), graphemeColumns(text.substr(0, length)));
    text.remove_prefix(length);
  }
  return out;
}

TEST(Graphemes, ClustersAndTheirColumns) {
  using Clusters = std::vector<std::pair<std::string, int>>;
  const struct {
    const char* name;
    std::string text;
    Clusters expected;
  } cases[] = {
      {"ASCII", "ab", {{"a", 1}, {"b", 1}}},
      {"CR LF is one", "\r\nx", {{"\r\n", 0}, {"x", 1}}},
      {"a combining acute",
       "cafe\xcc\x81!",
       {{"c", 1}, {"a", 1}, {"f", 1}, {"e\xcc\x81", 1}, {"!", 1}}},
      {"a tilde over n", "n\xcc\x83o", {{"n\xcc\x83", 1}, {"o", 1}}},
      {"a family joined by ZWJ",
       "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7x",
       {{"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", 2}, {"x", 1}}},
      {"two flags",
       "\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5\xf0\x9f\x87\xab\xf0\x9f\x87\xb7",
       {{"\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5", 2}, {"\xf0\x9f\x87\xab\xf0\x9f\x87\xb7", 2}}},
      {"a skin-tone modifier",
       "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"
       "a",
       {{"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", 4}, {"a", 1}}},
      {"Hangul jamo L V T",
       "\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab\xe1\x84\x80",
       {{"\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab", 2}, {"\xe1\x84\x80", 2}}},
      {"Devanagari: a vowel sign stays with its consonant",
       "\xe0\xa4\x95\xe0\xa4\xbf",
       {{"\xe0\xa4\x95\xe0\xa4\xbf", 2}}},
      {"CJK", "\xe6\xbc\xa2\xe5\xad\x97", {{"\xe6\xbc\xa2", 2}, {"\xe5\xad\x97", 2}}},
      {"a mark alone", "\xcc\x81", {{"\xcc\x81", 0}}},
      {"bytes that are not UTF-8, one each",
       "e\xff\xcc\x81\xe6\xbc",
       {{"e", 1}, {"\xff", 1}, {"\xcc\x81", 0}, {"\xe6", 1}, {"\xbc", 1}}},
      {"a control", "\x1b", {{"\x1b", 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clusters(c.text), c.expected) << c.name;
    // Walking back finds the same boundaries as walking forward.
    Clusters back;
    // Each start found becomes the next end, so previousGrapheme is always given a cluster
    // boundary above 0, as it requires; inserting at the front rebuilds the forward order.
    for (size_t end = c.text.size(); end > 0;) {
      size_t start = previousGrapheme(c.text, end);
      std::string cluster = c.text.substr(start, end - start);
      back.insert(back.begin(), {cluster, graphemeColumns(cluster)});
      end = start;
    }
    EXPECT_EQ(back, c.expected) << c.name << ", backwards";
  }
}

TEST(Graphemes, MarksTakeTheColumnsTerminalsGiveThem) {
  const std::pair<char32_t, int> cases[] = {
      {0x302E, 2}, {0x302F, 2}, {0x16FF0, 2}, {0x16FF1, 2},  // wide spacing marks
      {0x0903, 1},                                           // a spacing mark utf8proc gives 0
      {0x0600, 1}, {0x0605, 1}, {0x06DD, 1},  {0x070F, 1},  {0x0890, 1},
      {0x0891, 1}, {0x08E2, 1}, {0x110BD, 1}, {0x110CD, 1},  // prepended concatenation marks
      {0x0604, 1}, {0x200B, 0}, {0x0301, 0},  {0x1160, 0},   // and their neighbours
  };
  // Each code point is tested as a cluster of its own, so its columns come from codePointColumns
  // alone, with no join.
  for (const auto& [code, columns] : cases) {
    std::string text;
    appendUTF8(&text, code);
    EXPECT_EQ(graphemeColumns(text), columns) << std::hex << static_cast<unsigned>(code);
  }
}

TEST(Graphemes, ColumnsAgreeWithGlibcForEveryCharacterBothKnow) {
  // glibc's table (Debian 12's) counts two ranges wide that Unicode's East_Asian_Width gives one
  // column, and utf8proc follows the property: U+3248..U+324F (circled numbers on black squares,
  // Ambiguous) and U+4DC0..U+4DFF (the Yijing hexagrams, Neutral), which glibc takes in with
  // the ideographs around them. Every other assigned character glibc knows agrees.
  const auto expectedDifference = [](char32_t code) {
    return (code >= 0x3248 && code <= 0x324F) || (code >= 0x4DC0 && code <= 0x4DFF);
  };
  // wcwidth follows the LC_CTYPE locale, so a UTF-8 locale is set for the loop and set back to C
  // at the end.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  int compared = 0;
  std::vector<std::string> differences;
  // Starts past the C0 controls; surrogates are skipped as they are not characters.
  for (char32_t code = 0x20; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    int glibc = wcwidth(static_cast<wchar_t>(code));
    // Only code points both sides know are compared: wcwidth's -1 marks those glibc does not take
    // as printing, and Cn ones are unassigned in utf8proc's data.
    if (glibc < 0 ||
        utf8proc_category(static_cast<utf8proc_int32_t>(code)) == UTF8PROC_CATEGORY_CN) {
      continue;
    }
    ++compared;
    std::string text;
    appendUTF8(&text, code);
    int ours = graphemeColumns(text);
    // Reports a mismatch outside the two ranges and an agreement inside them: U+4DC0, 1 here and 2
    // in glibc, adds no line.
    if ((ours != glibc) != expectedDifference(code)) {
      char line[64];
      std::snprintf(line, sizeof line, "U+%04X: %d, glibc %d", static_cast<unsigned>(code), ours,
                    glibc);
      differences.emplace_back(line);
    }
  }
  std::setlocale(LC_CTYPE, "C");
  // A locale that knew little would let the comparison pass on a handful of code points; this
  // bound catches it.
  EXPECT_GT(compared, 100000) << "glibc's C.UTF-8 knows most of Unicode";
  EXPECT_EQ(differences, std::vector<std::string>());
}

}  // namespace
