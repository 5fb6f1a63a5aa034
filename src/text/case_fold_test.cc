#include "text/case_fold.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FoldCase, FoldsEveryLetterBySimpleFoldingAndKeepsInvalidBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"YES", "yes"},
      {"JFrog", "jfrog"},
      {"@[`{", "@[`{"},  // the neighbours of A-Z and a-z
      {"0-9 _", "0-9 _"},
      {"E\xe2\x84\xaaS", "eks"},                                 // the Kelvin sign folds to k
      {"\xc5\xbfub", "sub"},                                     // and the long s to s
      {"\xc3\x89T\xc3\xa9", "\xc3\xa9t\xc3\xa9"},                // É to é
      {"GRO\xc3\x9f", "gro\xc3\x9f"},                            // ß stays: ss is the full folding
      {"\xe1\xba\x9e", "\xc3\x9f"},                              // capital sharp s folds to ß
      {"\xce\xa3\xce\xbf\xcf\x82", "\xcf\x83\xce\xbf\xcf\x83"},  // Σος: both sigmas to σ
      {"\xd0\x94\xd0\x90", "\xd0\xb4\xd0\xb0"},                  // Cyrillic ДА
      {"\xf0\x90\x90\x80", "\xf0\x90\x90\xa8"},                  // Deseret, beyond the first plane
      {"\xe2\x84\xab", "\xc3\xa5"},                              // the angstrom sign to å
      {"\xc4\xb0", "\xc4\xb0"},    // İ stays: its foldings are full or Turkic only
      {"\xffY\xc3", "\xffy\xc3"},  // invalid bytes stay as they are
      {"\xc0\xafZ\xed\xa0\x80", "\xc0\xafz\xed\xa0\x80"},  // overlong form, surrogate
      {std::string("N\0O", 3), std::string("n\0o", 3)},
  };
  for (const auto& [text, folded] : cases) {
    EXPECT_EQ(foldCase(text), folded) << testing::PrintToString(text);
  }
}

TEST(LowerASCII, LowersAToZAndKeepsEveryOtherByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"YES", "yes"},
      {"@[`{", "@[`{"},
      {"\xc3\x89t\xc3\xa9", "\xc3\x89t\xc3\xa9"},
      {"YE\xc5\xbf", "ye\xc5\xbf"},  // the long s lower-cases to itself, so this is no yes
      {"\xe2\x84\xaa", "\xe2\x84\xaa"},
      {"\xffY\xc3", "\xffy\xc3"},
      {std::string("N\0O", 3), std::string("n\0o", 3)},
  };
  for (const auto& [text, lowered] : cases) {
    EXPECT_EQ(lowerASCII(text), lowered) << testing::PrintToString(text);
  }
}

}  // namespace
