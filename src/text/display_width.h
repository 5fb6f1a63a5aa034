// How many columns of a terminal a character takes, for drawing a line that the operator edits.
#pragma once

/// The columns `code` takes on a terminal: 0 for controls, combining marks, zero-width and format
/// characters; 2 for East Asian wide and full-width characters and the emoji that terminals draw
/// wide; 1 for every other character. Does not depend on the locale.
int displayColumns(char32_t code);
