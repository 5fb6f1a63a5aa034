// Filling in placeholders: one routine for the completion scripts, their help and the tests'
// golden files.
#pragma once

#include <string>
#include <string_view>

/// `text` with every occurrence of `from` replaced by `to`, left to right, never rescanning a
/// replacement. An empty `from` matches nothing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
