// The PEM text form: a base64 body between a begin line and an end line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Returns the decoded content of the first well-formed PEM block in `text`: a line
/// "-----BEGIN <label>-----", optional header lines ("Name: value"), a base64 body (blank lines
/// and blanks inside it ignored) and a line "-----END <label>-----" with the same label. Lines
/// may end in LF, CRLF or CR, and blanks at their ends are ignored. Text before the block, and
/// anything after it, is ignored; the label itself is not looked at. Returns nothing when no
/// block is well-formed. Runs in time linear in the size of `text`.
std::optional<std::string> firstPEMBlock(std::string_view text);
