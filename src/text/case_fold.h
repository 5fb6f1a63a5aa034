// Case-insensitive comparison: every such test folds both sides with the one function here.
#pragma once

#include <string>
#include <string_view>

/// `text` with its case folded, for comparison only (never for display): A-Z become a-z; every
/// other byte, including invalid UTF-8, stays as it is, so the result is as long as `text`.
std::string foldCase(std::string_view text);
