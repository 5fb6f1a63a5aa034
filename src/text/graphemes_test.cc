#include "text/graphemes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text cut into its clusters, each with its columns.
std::vector<std::pair<std::string, int>> clusters(std::string_view text) {
  std::vector<std::pair<std::string, int>> out;
  while (!text.empty()) {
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
    for (size_t end = c.text.size(); end > 0;) {
      size_t start = previousGrapheme(c.text, end);
      std::string cluster = c.text.substr(start, end - start);
      back.insert(back.begin(), {cluster, graphemeColumns(cluster)});
      end = start;
    }
    EXPECT_EQ(back, c.expected) << c.name << ", backwards";
  }
}

}  // namespace
