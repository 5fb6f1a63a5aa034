// The line editor: how an answer is typed at a terminal. The terminal leaves line mode while a
// line is edited, so the kernel's 4095-byte line limit does not apply and no editing key ends up
// in the answer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

/// What a key does to the line being edited.
enum class KeyAction {
  kInsert,       ///< one character of text, stored as typed
  kEnter,        ///< CR or LF: the line is done
  kBackspace,    ///< DEL or BS: erase the character before the cursor
  kDelete,       ///< erase the character under the cursor
  kLeft,         ///< one character back
  kRight,        ///< one character on
  kHome,         ///< to the start of the line
  kEnd,          ///< to the end of the line
  kUp,           ///< the earlier answer in the history
  kDown,         ///< the later answer in the history
  kKillToStart,  ///< Ctrl-U: erase from the start of the line to the cursor
  kKillToEnd,    ///< Ctrl-K: erase from the cursor to the end of the line
  kKillWord,     ///< Ctrl-W: erase the word before the cursor
  kEndOfFile,    ///< Ctrl-D
  kIgnore,       ///< any other key or sequence: swallowed whole, never stored
};

/// One key read from the start of a byte string.
struct Key {
  /// What the key does.
  KeyAction action = KeyAction::kIgnore;
  /// How many bytes it takes; for kInsert these bytes are the character.
  size_t length = 0;
};

/// Reads the key at the start of `bytes`. Returns false, leaving `*key` alone, when `bytes` is
/// empty or holds only the beginning of a key (an escape sequence or a UTF-8 character that more
/// bytes may complete). An ESC starts a sequence that is swallowed whole: CSI (ESC [, parameter
/// and intermediate bytes, a final byte 0x40-0x7E), SS3 (ESC O and one byte) or ESC and one
/// character; a byte that cannot continue a CSI sequence ends it and is read as a key of its own.
/// Control characters other than the editing keys and C1 controls are kIgnore.
bool parseKey(std::string_view bytes, Key* key);

/// Edits one line at a time at the terminal, drawing it there as the kernel's echo would: typing
/// at the end of the line writes just the typed characters and Enter writes a line feed.
/// Remembers the lines entered, for recall with Up and Down, for as long as it lives.
class LineEditor {
 public:
  /// Edits on `terminal`, which must outlive the editor.
  explicit LineEditor(Terminal& terminal);

  /// Reads one line in the terminal's edit mode. `prompt` is the text already on the screen's
  /// line before the answer: the editor starts after it and draws it again when the process is
  /// continued after a stop. With `hidden` nothing typed is drawn and the line is not remembered.
  /// Returns true and sets `*line` (without its line end) at Enter. Returns false when Ctrl-D
  /// came on an empty line, or the terminal has hung up (then gone() is true). Throws InputEnded
  /// with the error's text when the terminal cannot be set up or read. Keys typed beyond Enter
  /// are kept for the next call.
  bool readLine(std::string_view prompt, bool hidden, std::string* line);
  /// True once a read found that the terminal had hung up.
  bool gone() const { return gone_; }
  /// Drops the keys read from the terminal but not yet used.
  void discardTypedAhead();

 private:
  /// A place on the screen, counted from the start of the prompt's line. A character that ends
  /// at the right margin leaves the place at column 0 of the next row.
  struct Place {
    /// Rows below the prompt's first.
    int row = 0;
    /// Columns from the left edge, below the width.
    int column = 0;
  };

  /// Applies one key to the line; returns true when it ends the read (Enter, or Ctrl-D on an
  /// empty line, which sets `ended_`).
  bool apply(const Key& key, std::string_view bytes);
  /// The byte offset of the character before `at` in the line.
  size_t previous(size_t at) const;
  /// The byte offset after the character at `at` in the line.
  size_t next(size_t at) const;
  /// Moves `place` over the display of `text`.
  void advance(Place* place, std::string_view text) const;
  /// Where the character at `index` of `text` starts on the screen.
  Place placeOf(std::string_view text, size_t index) const;
  /// Moves the screen's cursor over `written`, just drawn from it.
  void advanceScreen(std::string_view written);
  /// Appends to `out` the moves that take the cursor from where it is to `to`.
  void moveTo(Place to, std::string* out);
  /// Brings the screen up to date with the line and the cursor, in one write.
  void refresh();
  /// Takes the line as the terminal's own echo left it: on the screen, the cursor at its end.
  void echoedByTheTerminal();
  /// Draws the prompt and the line again on the cursor's row, as after a stop.
  void redrawAll();

  Terminal& terminal_;
  std::vector<std::string> history_;
  bool gone_ = false;
  // Keys read but not yet applied.
  std::string keys_;
  size_t keysUsed_ = 0;
  // Keys typed between two reads, while the terminal was in line mode, were echoed by it: those
  // before this offset in keys_, and the next kernelEchoed_ bytes still to be read.
  size_t echoedUntil_ = 0;
  size_t kernelEchoed_ = 0;

  // The read in progress.
  std::string prompt_;
  Place promptEnd_;
  bool hidden_ = false;
  bool ended_ = false;
  int width_ = 80;
  std::string line_;
  size_t cursor_ = 0;
  size_t recalled_ = 0;
  std::string draft_;
  // What the screen shows after the prompt, and where its cursor is.
  std::string shown_;
  size_t screenAt_ = 0;
  Place screenPlace_;
  // The cursor is at the right margin, waiting to wrap: it is really on the row above
  // screenPlace_, in the last column.
  bool pending_ = false;
};
