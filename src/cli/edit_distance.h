#pragma once

#include <string_view>

namespace cli {

/// The Levenshtein distance between the bytes of `a` and `b` as foldCase folds them:
/// the least number of insertions, deletions and substitutions that turn one into the other.
size_t editDistance(std::string_view a, std::string_view b);

}  // namespace cli
