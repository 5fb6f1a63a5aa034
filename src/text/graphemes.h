// Text as the eye sees it: extended grapheme clusters (what one press of Backspace should erase)
// and the columns a terminal gives each, from the Unicode data of the utf8proc library rather
// than the locale. Terminals that draw a whole cluster as one glyph (a skin-toned emoji in two
// columns) are fewer than those that draw its code points one by one; the columns follow the
// latter, with the joins of ZWJ sequences that they do draw as one.
#pragma once

#include <cstddef>
#include <string_view>

/// The length in bytes of the extended grapheme cluster at the start of `text`, which must not
/// be empty. A byte that is not valid UTF-8 (a sequence cut short included) is a cluster of its
/// own, so text that is not UTF-8 is taken a byte at a time.
size_t graphemeLength(std::string_view text);

/// The offset where the cluster that ends at `end` (a cluster boundary of `text`, above 0)
/// starts.
size_t previousGrapheme(std::string_view text, size_t end);

/// The columns a terminal gives `cluster` (one whole cluster, as graphemeLength cuts it): the
/// sum of its code points' columns, as terminals draw them one by one.
int graphemeColumns(std::string_view cluster);
