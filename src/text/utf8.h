// UTF-8 in both directions, for every place that reads or writes characters rather than bytes.
#pragma once

#include <cstddef>
#include <string>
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
  /// False for an invalid byte (truncated or not); tells it apart from a U+FFFD in the input.
  bool valid = true;
};

/// Decodes the first character of `bytes`, which must not be empty. Overlong forms, surrogates
/// and code points above U+10FFFF are invalid, one byte at a time.
DecodedChar decodeUTF8(std::string_view bytes);

/// Appends the UTF-8 form of `code`, which must be a Unicode scalar value (at most U+10FFFF,
/// no surrogate).
void appendUTF8(std::string* out, char32_t code);
