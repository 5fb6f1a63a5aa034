#pragma once

#include <string_view>

namespace cli {

/// The Levenshtein distance between the bytes of `a` and `b` as foldCase folds them:
/// the least number of insertions, deletions and substitutions that turn one into the other.
size_t editDistance(std::string_view a, std::string_view b);

/// The suggestion rule for a mistyped name: true when `name` begins with `word` or lies within
/// edit distance 2 of it, upper and lower case folded together.
bool suggestable(std::string_view name, std::string_view word);

}  // namespace cli
