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
