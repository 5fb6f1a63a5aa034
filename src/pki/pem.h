// The PEM text form: a base64 body between a begin line and an end line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The decoded content of the first well-formed PEM block in `text`, whatever its label; nothing
/// when no block is well-formed. Linear in the size of `text`.
std::optional<std::string> firstPEMBlock(std::string_view text);
