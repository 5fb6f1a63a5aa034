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

TEST(EditDistance, FoldsAsciiCaseOnly) {
  EXPECT_EQ(editDistance("EKS", "eks"), 0u);
  EXPECT_EQ(editDistance("GkE", "gke"), 0u);
  EXPECT_EQ(editDistance("\xc3\x89", "\xc3\xa9"), 1u);  // É and é differ by one byte
}

TEST(EditDistance, LongWordAgainstShortName) {
  EXPECT_EQ(editDistance(std::string(100000, 'x'), "eks"), 100000u);
}

}  // namespace
}  // namespace cli
