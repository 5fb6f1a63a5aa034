// Base64 both ways: strict decoding of a pasted answer, and the encoding of passwords and keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Decodes `text`, standard base64 padded with "=" to a multiple of four characters; nothing for
/// any other character (white space included), a misplaced "=" or unused bits that are not zero.
std::optional<std::string> decodeBase64(std::string_view text);

/// The standard base64 form (RFC 4648, padded, on one line) of the bytes of `input`; decodeBase64
/// takes it back.
std::string encodeBase64(std::string_view input);
