// Writing strings into the document so that a YAML reader gets back exactly what was typed.
#pragma once

#include <string>
#include <string_view>

/// Appends `value` as the inside of a YAML double-quoted scalar (the caller writes the quotes).
/// Printable text, other Unicode included, is copied unchanged; `"` and `\` are escaped, and so is
/// every character a YAML reader would refuse or fold (control characters, C1 controls, U+2028,
/// U+2029, U+FEFF, U+FFFE, U+FFFF). A byte that is not part of valid UTF-8 cannot be carried by
/// YAML text at all: it is written as \xNN, which reads back as the character U+00NN.
void appendDoubleQuotedContent(std::string& out, std::string_view value);

/// True when `value`, written as a plain scalar in block context (as a value after "key: " or as a
/// key before ": "), reads back under YAML 1.1 and 1.2 as this exact string: it is a valid
/// plain scalar and no schema resolves it to null, a boolean, a number, a timestamp, a merge key
/// or a value key. False for the empty string.
bool isPlainString(std::string_view value);

/// Appends `value` as a whole scalar that reads back as exactly `value`: as it stands when
/// `isPlainString(value)`, else between double quotes with appendDoubleQuotedContent's escapes.
void appendScalar(std::string& out, std::string_view value);
