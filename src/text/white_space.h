// White space as the dialogue reads answers: the Unicode property, over UTF-8 text.
#pragma once

#include <string_view>

/// True for the characters of the Unicode White_Space property.
bool isWhiteSpace(char32_t code);

/// `text` without the white space at both of its ends. Bytes that are not valid UTF-8 are
/// never white space and stay as they are.
std::string_view trimWhiteSpace(std::string_view text);
