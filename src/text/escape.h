// Escaping of text that comes from outside (an answer, a flag, a name in a certificate) before
// it reaches the terminal, so that it can neither act on the terminal nor pass for other text.
#pragma once

#include <string>
#include <string_view>

/// `text` with every character that does not print, and each byte that is not UTF-8, written as
/// an escape; `\` becomes `\\` so no escape can be forged, and `quoteMark` (unless '\0') is
/// preceded by `\`.
std::string escapeNonPrinting(std::string_view text, char quoteMark = '\0');

/// `text` as it may be printed back to the operator inside a message: what does not print is
/// escaped as by `escapeNonPrinting`, every printing character (backslash and quotes included)
/// stands as it is.
std::string escapeForTerminal(std::string_view text);

/// True when `code` prints: it is not a control, a blank other than the ASCII space, a format
/// character, a private-use character, U+FFFE or U+FFFF.
bool isPrinting(char32_t code);
