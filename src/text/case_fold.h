// Case-insensitive comparison of words the operator typed with the command-line library's names.
#pragma once

#include <string>
#include <string_view>

/// `text` with its case folded, for comparison only (never for display): each character of the
/// UTF-8 text is replaced by its Unicode simple case folding (the Kelvin sign becomes k, Σ and ς
/// become σ; ß stays ß, which only the full folding would turn into ss); every byte that is not
/// valid UTF-8 stays as it is. Never depends on the locale. The result may be shorter or longer
/// than `text`.
std::string foldCase(std::string_view text);

/// `text` with A-Z turned into a-z and every other byte kept, so the result is as long as `text`.
/// For answers compared with ASCII words under the Unicode lower-case mapping, which it matches
/// for them: beyond A-Z only the Kelvin sign (into k) and the capital I with dot (into i)
/// lower-case into ASCII letters, and none of those words holds a k or an i. Case folding would
/// not do: it also turns the long s into s.
std::string lowerASCII(std::string_view text);
