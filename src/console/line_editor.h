// The line editor: how an answer is typed at a terminal. The terminal stays out of line mode for
// the whole dialogue, so the kernel's 4095-byte line limit does not apply, no editing key ends up
// in the answer and nothing typed between two questions is echoed by the terminal.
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
  kWordLeft,     ///< Alt-B, Ctrl-Left: to the start of the word before the cursor
  kWordRight,    ///< Alt-F, Ctrl-Right: to the end of the word after the cursor
  kEndOfFile,    ///< Ctrl-D
  kInterrupt,    ///< the interrupt character, where the kernel sends no signal for it
  kQuit,         ///< the quit character, likewise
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
/// and intermediate bytes, a final byte 0x40-0x7E), SS3 (ESC O and one byte), a control string
/// (OSC, DCS, SOS, PM or APC: ESC ], P, X, ^ or _) up to BEL or ESC \ and at most 4096 bytes, or
/// ESC and one character. A byte that cannot continue a CSI sequence, and a control character in
/// a control string, end it and are read as keys of their own. The terminal's erase, kill and
/// word-erase characters in `keys` erase as DEL, Ctrl-U and Ctrl-W do; where its signal characters
/// are keys, the interrupt and quit characters are kInterrupt and kQuit and the suspend character
/// is kIgnore. Control characters other than the editing keys and C1 controls are kIgnore.
bool parseKey(std::string_view bytes, Key* key, const TerminalKeys& keys = TerminalKeys());

/// Edits one line at a time at the terminal, drawing it there as the kernel's echo would: typing
/// at the end of the line writes just the typed characters and Enter writes a line feed. The
/// cursor moves and erases by grapheme cluster, what the eye takes for one character. Remembers
/// the lines entered, for recall with Up and Down, for as long as it lives.
class LineEditor {
 public:
  /// Edits on `terminal`, which must outlive the editor and be in the program's mode while a line
  /// is read.
  explicit LineEditor(Terminal& terminal);

  /// Reads one line. `prompt` is the text already on the screen's line before the answer: the
  /// editor starts after it and draws it again when the process is continued after a stop, when
  /// the window changes size, and when an edit reaches rows scrolled off the screen. When standard
  /// output is not the terminal, the editor asks the terminal where its cursor is before it draws
  /// anything but typed text. With `hidden` nothing typed is drawn, the line is not remembered
  /// and the terminal's reads are paced. Returns true and sets `*line` (without its line end) at
  /// Enter. Returns false when Ctrl-D came on an empty line (the line is ended on the screen as
  /// Enter ends it), or the terminal has hung up (then gone() is true). Throws InputEnded with the
  /// error's text when the terminal cannot be read. Keys typed beyond Enter are kept for the next
  /// call.
  bool readLine(std::string_view prompt, bool hidden, std::string* line);
  /// Reads a password after `prompt`, drawing nothing, not even the line end, with the terminal's
  /// reads paced: Enter ends it; DEL, BS and the terminal's erase character take its last
  /// grapheme cluster, its kill and word-erase characters (Ctrl-U, Ctrl-W) the whole or the last
  /// word; the end-of-file key, cursor and function keys and control strings are ignored. Returns
  /// true with `*password` at Enter, false when the terminal has hung up. Throws as readLine().
  bool readPassword(std::string_view prompt, std::string* password);
  /// True once a read found that the terminal had hung up.
  bool gone() const { return gone_; }

 private:
  /// A place on the screen, counted from the start of the prompt's line. A character that ends
  /// at the right margin leaves the place at column 0 of the next row.
  struct Place {
    /// Rows below the prompt's first.
    int row = 0;
    /// Columns from the left edge, below the width.
    int column = 0;
  };

  /// What a read is for.
  enum class Kind { kShown, kHidden, kPassword };

  /// Everything one read starts afresh.
  struct Read {
    std::string prompt;
    /// The column the prompt starts at: 0, or where the terminal said its cursor was when the
    /// prompt went elsewhere.
    int startColumn = 0;
    Place promptEnd;
    Kind kind = Kind::kShown;
    bool hidden = false;
    int width = 80;
    int height = 24;
    std::string line;
    size_t cursor = 0;
    size_t recalled = 0;
    std::string draft;
    /// What the screen shows after the prompt, and where its cursor is.
    std::string shown;
    size_t screenAt = 0;
    Place screenPlace;
    /// The cursor is at the right margin, waiting to wrap: it is really on the row above
    /// screenPlace, in the last column.
    bool pending = false;
    /// The terminal has been asked where the answer starts.
    bool located = false;
    /// The lowest row the cursor has been on: rows more than a screen above it are scrolled off.
    int lowest = 0;
    /// Whether the screen row of the prompt's first row is known, and that row (negative when it
    /// is scrolled off).
    bool topKnown = false;
    int top = 0;
  };

  /// How a run of keys left the read.
  enum class Outcome { kMore, kEnter, kEndOfFile };

  /// Reads one answer of `kind`, as readLine() and readPassword() say.
  bool read(std::string_view prompt, Kind kind, std::string* line);
  /// Sets up a read of a line after `prompt`.
  void start(std::string_view prompt, Kind kind);
  /// Applies every complete key read so far, text in runs.
  Outcome feedKeys();
  /// Ends the line on the screen; at Enter hands it over in `*line` and remembers it.
  bool finish(Outcome outcome, std::string* line);
  /// Reads more keys; false when the terminal has hung up. Throws InputEnded when it fails.
  bool readMore();
  /// Reads into the keys whatever the terminal gives next; the read's result.
  TerminalRead readKeys(std::string* error);
  /// Follows a resize or a stop: the prompt and the line drawn again.
  void interrupted();
  /// After a resize: finds the prompt's row on the screen and draws it and the line again.
  void resized();
  /// Inserts typed text at the cursor.
  void insert(std::string_view text);
  /// Applies one key other than text; returns how it leaves the read.
  Outcome apply(KeyAction action);
  /// The byte offset of the cluster before `at` in the line.
  size_t previous(size_t at) const;
  /// The byte offset after the cluster at `at` in the line.
  size_t next(size_t at) const;
  /// Where the word before `at` starts, by Ctrl-W's rule (white space separates words).
  size_t wordStart(size_t at) const;
  /// Where the word after `at` ends, by the same rule.
  size_t wordEnd(size_t at) const;
  /// Sets the size and where the prompt ends from the terminal's size now.
  void measure();
  /// Moves `place` over the display of `text`.
  void advance(Place* place, std::string_view text) const;
  /// Where the cluster at `index` of `text` starts on the screen.
  Place placeOf(std::string_view text, size_t index) const;
  /// Moves the screen's cursor over `written`, just drawn from it.
  void advanceScreen(std::string_view written);
  /// Notes the row the screen's cursor is on as reached.
  void noteLowest();
  /// The first row, counted from the prompt's, that is surely still on the screen.
  int firstVisibleRow() const;
  /// Appends to `out` the moves that take the cursor from where it is to `to`.
  void moveTo(Place to, std::string* out);
  /// Brings the screen up to date with the line and the cursor, in one write.
  void refresh();
  /// As refresh, on a terminal without cursor codes: characters and BS SP BS only.
  void refreshWithoutCursorCodes();
  /// Draws the prompt and the line afresh: from screen row `top` when it is at or below the first
  /// and they fit below it; otherwise from the screen's first row, cleared, their last rows down
  /// to the cursor's.
  void redraw(bool topKnown, int top);
  /// Asks the terminal where its cursor is: false when it does not say within a moment.
  bool cursorReport(int* row, int* column);
  /// Asks the terminal where its cursor is, to learn the column the answer starts at.
  void locate();
  /// Draws the prompt and the line again on the cursor's row, as after a stop.
  void redrawAll();

  Terminal& terminal_;
  TerminalKeys keysOfTerminal_;
  std::vector<std::string> history_;
  bool gone_ = false;
  // Keys read but not yet applied.
  std::string keys_;
  size_t keysUsed_ = 0;
  // A read result that came while waiting for the cursor's place, for the next readMore.
  bool deferred_ = false;
  TerminalRead deferredResult_ = TerminalRead::kBytes;
  std::string deferredError_;
  Read read_;
};
