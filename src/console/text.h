// UTF-8 decoding and white space, as the dialogue reads answers.
#pragma once

#include <cstddef>
#include <string_view>

/// One character decoded from the start of a byte string.
struct DecodedChar {
  /// The code point, or U+FFFD for a byte that does not start a valid UTF-8 sequence.
  char32_t code = 0;
  /// How many bytes the character takes: 1 for an invalid byte, never 0 for a non-empty input.
  size_t width = 0;
  /// True when the bytes ended inside a sequence that was valid so far: more bytes could still
  /// complete it. `code` is then U+FFFD and `width` 1, as if the input ended there.
  bool truncated = false;
};

/// Decodes the first character of `bytes`, which must not be empty. Overlong forms, surrogates
/// and code points above U+10FFFF are invalid, one byte at a time.
DecodedChar decodeUtf8(std::string_view bytes);

/// True for the characters of the Unicode White_Space property.
bool isWhiteSpace(char32_t code);

/// `text` without the white space at both of its ends. Bytes that are not valid UTF-8 are
/// never white space and stay as they are.
std::string_view trimWhiteSpace(std::string_view text);
