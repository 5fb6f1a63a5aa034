// Case-insensitive comparison of words the operator typed with the command-line library's names.
#pragma once

#include <string>
#include <string_view>

/// `text` with its case folded for comparison only (never for display): Unicode simple case
/// folding of each UTF-8 character, bytes that are not UTF-8 kept; never depends on the locale.
std::string foldCase(std::string_view text);

/// `text` with A-Z turned into a-z and every other byte kept: for answers compared with ASCII
/// words, where it matches the Unicode lower-case mapping.
std::string lowerASCII(std::string_view text);
