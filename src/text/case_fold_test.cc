#include "text/case_fold.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FoldCase, FoldsAsciiLettersAndKeepsEveryOtherByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"YES", "yes"},
      {"JFrog", "jfrog"},
      {"@[`{", "@[`{"},  // the neighbours of A-Z and a-z
      {"0-9 _", "0-9 _"},
      {"\xc3\x89t\xc3\xa9", "\xc3\x89t\xc3\xa9"},  // É and é are left to a Unicode fold
      {"\xc5\xbf", "\xc5\xbf"},                    // the long s too
      {"\xffY\xc3", "\xffy\xc3"},                  // invalid bytes stay as they are
      {std::string("N\0O", 3), std::string("n\0o", 3)},
  };
  for (const auto& [text, folded] : cases) {
    EXPECT_EQ(foldCase(text), folded) << testing::PrintToString(text);
  }
}

}  // namespace
