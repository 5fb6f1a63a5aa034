#include "text/replace_all.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReplaceAll, ReplacesEveryOccurrenceLeftToRightWithoutRescanning) {
  struct Case {
    std::string text, from, to, result;
  };
  const Case cases[] = {
      {"@NAME@ and @NAME@", "@NAME@", "tool", "tool and tool"},
      {"aaa", "aa", "b", "ba"},  // occurrences do not overlap
      {"ab", "a", "aa", "aab"},  // a replacement is not searched again
      {"x@NAME@", "@NAME@", "@NAME@!", "x@NAME@!"},
      {"unchanged", "@NAME@", "tool", "unchanged"},
      {"", "a", "b", ""},
      {"abc", "", "-", "abc"},  // an empty pattern matches nothing
      {std::string("a\0b", 3), std::string("\0", 1), "-", "a-b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replaceAll(c.text, c.from, c.to), c.result) << c.text << " " << c.from;
  }
}

}  // namespace
