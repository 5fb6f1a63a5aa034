// Base64 both ways: strict decoding of a pasted answer, and the encoding of passwords and keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Decodes `text` in the standard base64 alphabet (A-Z, a-z, 0-9, "+", "/"), padded with "=" to
/// a multiple of four characters. Returns nothing for any other character (white space
/// included), a missing or misplaced "=", or unused bits of the last character that are not
/// zero. An empty text decodes to no bytes.
std::optional<std::string> decodeBase64(std::string_view text);

/// The standard base64 form (RFC 4648, padded, on one line) of the bytes of `input`; decodeBase64
/// takes it back.
std::string encodeBase64(std::string_view input);
