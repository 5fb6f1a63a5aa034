/*
 * Checks editDistance on a table of word pairs, each in both orders, so the swap that puts the
 * longer word first must give the same count either way. It then checks that case is folded and
 * that the count is in bytes of the folded words, and that a very long word against a short one
 * still works.
 */
#include "cli/edit_distance.h"

#include <gtest/gtest.h>

#include <string>

namespace cli {
namespace {

TEST(EditDistance, CountsInsertionsDeletionsAndSubstitutions) {
  const struct {
    const char* a;
    const char* b;
    size_t distance;
  } cases[] = {
      {"", "", 0},       {"", "eks", 3},       {"eks", "", 3},           {"eks", "eks", 0},
      {"ek", "eks", 1},  {"ek", "gke", 2},     {"aks", "eks", 1},        {"aks", "gke", 2},
      {"eks", "gke", 2}, {"airgap", "eks", 6}, {"kitten", "sitting", 3}, {"bare", "baremetal", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(editDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

TEST(EditDistance, FoldsCaseAndCountsBytesOfTheFoldedWords) {
  const struct {
    const char* a;
    const char* b;
    size_t distance;
  } cases[] = {
      {"EKS", "eks", 0},
      {"GkE", "gke", 0},
      {"\xc3\x89", "\xc3\xa9", 0},   // É and é
      {"E\xe2\x84\xaaS", "eks", 0},  // the Kelvin sign folds to k
      {"E\xe2\x84\xaaS", "gke", 2},
      {"\xc3\x89KS", "eks", 2},     // é is two bytes, e one
      {"\xce\xa3", "\xcf\x82", 0},  // capital and final sigma
      {"\xc3\x9f", "ss", 2},        // simple folding leaves ß
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(editDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

// None of the 100000 bytes matches any of "eks", so three become substitutions and the other 99997
// are deletions, 100000 in all; only a row as long as the short word is kept.
TEST(EditDistance, LongWordAgainstShortName) {
  EXPECT_EQ(editDistance(std::string(100000, 'x'), "eks"), 100000u);
}

}  // namespace
}  // namespace cli
