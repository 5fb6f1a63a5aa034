// Escaping of text that comes from outside (an answer, a flag, a name in a certificate) before
// it reaches the terminal, so that it can neither act on the terminal nor pass for other text.
#pragma once

#include <string>
#include <string_view>

/// `text` with every character that does not print written as an escape: \a \b \f \n \r \t \v
/// for those controls, \xHH for other controls and for each byte that is not valid UTF-8,
/// \uHHHH or \UHHHHHHHH for the other characters that do not print (blanks other than the ASCII
/// space, format characters, private use, U+FFFE, U+FFFF). `\` becomes `\\`, so no escape can be
/// forged, and `quoteMark`, unless it is '\0', is preceded by `\`. Everything else, unassigned
/// code points included, stands as it is.
std::string escapeNonPrinting(std::string_view text, char quoteMark = '\0');

/// `text` as it may be printed back to the operator inside a message: every character that does
/// not print, and each byte that is not valid UTF-8, takes the escape `escapeNonPrinting` gives
/// it; every printing character, the backslash and quotes included, stands as it is. Text with
/// nothing to escape comes back byte for byte.
std::string escapeForTerminal(std::string_view text);

/// True when `code` prints: it is not a control, a blank other than the ASCII space, a format
/// character, a private-use character, U+FFFE or U+FFFF.
bool isPrinting(char32_t code);
