// The simple case foldings of Unicode, generated at build time from CaseFolding.txt.
#pragma once

#include <span>

/// One simple case folding: the code point `from` folds to the code point `to`.
struct CaseFolding {
  char32_t from;
  char32_t to;
};

/// Every simple case folding (statuses C and S of CaseFolding.txt), ordered by `from` without
/// repeats; a code point that is not listed folds to itself.
std::span<const CaseFolding> simpleCaseFoldings();
