// Writing strings into the document so that a YAML reader gets back exactly what was typed.
#pragma once

#include <string>
#include <string_view>

/// Appends `value` as the inside of a YAML double-quoted scalar (the caller writes the quotes):
/// printable text unchanged, anything a YAML reader would refuse or fold escaped.
void appendDoubleQuotedContent(std::string& out, std::string_view value);

/// True when `value`, written as a plain scalar in block context (a key or a value), reads back
/// under YAML 1.1 and 1.2 as this exact string. False for the empty string.
bool isPlainString(std::string_view value);

/// Appends `value` as a whole scalar that reads back as exactly `value`: as it stands when
/// `isPlainString(value)`, else between double quotes with appendDoubleQuotedContent's escapes.
void appendScalar(std::string& out, std::string_view value);
