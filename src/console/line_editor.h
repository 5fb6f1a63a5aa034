// The line editor: how an answer is typed at a terminal. The terminal stays out of line mode for
// the whole dialogue, so the kernel's 4095-byte line limit does not apply, no editing key ends up
// in the answer and nothing typed between two questions is echoed by the terminal.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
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

/// Reads the key at the start of `bytes`, with the terminal's own characters in `keys`. Returns
/// false, leaving `*key` alone, when `bytes` is empty or holds only the beginning of a key. Escape
/// sequences and control strings are one key each, swallowed whole unless they are editing keys.
bool parseKey(std::string_view bytes, Key* key, const TerminalKeys& keys = TerminalKeys());

/// An Esc with nothing after it for this long was pressed on its own: terminals send the bytes of
/// one sequence together.
inline constexpr int kLoneEscapeMilliseconds = 50;

/// What an answer is: shown as typed, hidden (nothing typed drawn), or a password.
enum class EditKind { kShown, kHidden, kPassword };

/// Where an answer stands after the keys fed so far.
enum class EditState {
  kMore,       ///< not finished yet
  kEnter,      ///< Enter ended it
  kEndOfFile,  ///< the end-of-file key came on an empty line
};

/// What the editor asks of its caller after keys, a resize or a continue.
struct EditStep {
  /// Bytes to write on the terminal, before anything else is done.
  std::string draw;
  /// Whether the answer is finished; once it is, finish() hands it over.
  EditState state = EditState::kMore;
  /// SIGINT or SIGQUIT, for its key typed where the kernel sends no signal: to be raised before
  /// more keys are fed; 0 for none.
  int signal = 0;
  /// An Esc waits at the end of the keys: when nothing follows it within
  /// kLoneEscapeMilliseconds, call escapeTimedOut().
  bool escapeHeld = false;
};

/// What the editor knows of the terminal it draws on.
struct EditScreen {
  /// The size in columns and rows; 0 or less where it cannot be told.
  int width = 80;
  int height = 24;
  /// False on a terminal that takes no cursor movement or erase codes.
  bool movesCursor = true;
  /// False when the prompt went elsewhere (standard output is not this terminal).
  bool showsOutput = true;
  /// The terminal's editing and signal characters.
  TerminalKeys keys;
  /// Writes `before`, asks the terminal where its cursor is and sets the 0-based `*row` and
  /// `*column`; false when it does not say. Empty: the place is never known.
  std::function<bool(std::string_view before, int* row, int* column)> cursorQuery;
};

/// The editing of one answer at a time, a pure function of the keys fed to it: start an answer,
/// feed it keys and draw what each step returns, finish it. Remembers the answers entered, for
/// recall with Up and Down, and keys fed beyond an answer's Enter, for the next answer.
class LineEdit {
 public:
  LineEdit();
  /// Wipes every key and line it holds.
  ~LineEdit();
  LineEdit(const LineEdit&) = delete;
  LineEdit& operator=(const LineEdit&) = delete;

  /// Starts an answer after `prompt`, the text already on the screen's line, on `screen`.
  void start(std::string_view prompt, EditKind kind, EditScreen screen);
  /// Applies `bytes` after the keys held, up to the key that finishes the answer or raises a
  /// signal; the rest is held for the next feed or answer.
  EditStep feed(std::string_view bytes);
  /// Takes a held Esc as a key of its own (it does nothing) and goes on with the keys after it.
  EditStep escapeTimedOut();
  /// The window is now `width` by `height`: the prompt and the answer are drawn again to fit.
  EditStep resized(int width, int height);
  /// The process was stopped and continued: the prompt and the answer are drawn again.
  EditStep continued(int width, int height);
  /// Ends the answer once a step finished it: true with `*line` at Enter, false at end-of-file.
  bool finish(std::string* line);
  /// True when keys are held that make up a whole key.
  bool holdsKey() const;

 private:
  /// A place on the screen, counted from the start of the prompt's line. A character that ends
  /// at the right margin leaves the place at column 0 of the next row.
  struct Place {
    /// Rows below the prompt's first.
    int row = 0;
    /// Columns from the left edge, below the width.
    int column = 0;
  };

  /// Everything one answer starts afresh.
  struct Read {
    std::string prompt;
    /// The column the prompt starts at: 0, or where the terminal said its cursor was when the
    /// prompt went elsewhere.
    int startColumn = 0;
    Place promptEnd;
    EditKind kind = EditKind::kShown;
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
    /// How the keys fed so far left the answer.
    EditState state = EditState::kMore;
  };

  /// Applies the held keys and returns the step they make.
  EditStep step(bool loneEscape);
  /// Applies every complete key held, text in runs; a held Esc is a key when `loneEscape`.
  /// Stops after a key that raises a signal, setting `*signal`.
  EditState applyKeys(bool loneEscape, int* signal);
  /// Finishes the answer on the screen: the line drawn whole and, but for a password, ended.
  void conclude();
  /// Inserts typed text at the cursor.
  void insert(std::string_view text);
  /// Applies one key other than text; returns how it leaves the answer.
  EditState apply(KeyAction action);
  /// Whether `action` does anything in this answer (a password, a terminal without cursor codes).
  bool allowed(KeyAction action) const;
  /// Moves the cursor or erases by `action`, an editing key.
  void edit(KeyAction action);
  /// Up or Down: the earlier or later answer in place of the line.
  void recall(KeyAction action);
  /// The byte offset of the cluster before `at` in the line.
  size_t previous(size_t at) const;
  /// The byte offset after the cluster at `at` in the line.
  size_t next(size_t at) const;
  /// Where the word before `at` starts, by Ctrl-W's rule (white space separates words).
  size_t wordStart(size_t at) const;
  /// Where the word after `at` ends, by the same rule.
  size_t wordEnd(size_t at) const;
  /// Sets the size and where the prompt ends from the screen's size now.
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
  /// Brings the screen up to date with the line and the cursor.
  void refresh();
  /// Draws a change that is not typing at the end of the line.
  void refreshChange();
  /// As refresh, on a terminal without cursor codes: characters and BS SP BS only.
  void refreshWithoutCursorCodes();
  /// Draws the prompt and the line afresh: from screen row `top` when it is at or below the first
  /// and they fit below it; otherwise from the screen's first row, their last rows.
  void redraw(bool topKnown, int top);
  /// The rows a redraw fills and where it has got to.
  struct Rows {
    /// The first and last rows drawn, counted from the prompt's.
    int first = 0;
    int last = 0;
    /// Where the next glyph goes, and whether the cursor has been moved to the first one drawn.
    Place place;
    bool placed = false;
    std::string out;
  };
  /// Appends to `rows->out` the glyphs of `text` that fall in its rows, setting `*drawn` (when
  /// given) to the bytes drawn; false when `text` runs below the last row.
  bool drawRows(std::string_view text, Rows* rows, size_t* drawn) const;
  /// Asks the terminal where its cursor is: false when it cannot say.
  bool cursorReport(int* row, int* column);
  /// Asks the terminal where its cursor is, to learn the column the answer starts at.
  void locate();
  /// Draws the prompt and the line again on the cursor's row, as after a stop.
  void redrawAll();

  EditScreen screen_;
  std::vector<std::string> history_;
  // Keys fed but not yet applied.
  std::string keys_;
  size_t keysUsed_ = 0;
  // What the step being made draws.
  std::string draw_;
  Read read_;
};

/// Edits one line at a time at the terminal: reads its keys and feeds them to a LineEdit, draws
/// what it returns and acts on the terminal's signals and events.
class LineEditor {
 public:
  /// Edits on `terminal`, which must outlive the editor and be in the program's mode while a line
  /// is read.
  explicit LineEditor(Terminal& terminal);

  /// Reads one line after `prompt`, the text already on the screen's line. Returns true with
  /// `*line` at Enter; false at Ctrl-D on an empty line or when the terminal has hung up (then
  /// gone()). Throws InputEnded when the terminal cannot be read.
  bool readLine(std::string_view prompt, bool hidden, std::string* line);
  /// Reads a password after `prompt`, drawing nothing, not even the line end; the end-of-file key
  /// is ignored. Returns false only when the terminal has hung up; throws as readLine().
  bool readPassword(std::string_view prompt, std::string* password);
  /// True once a read found that the terminal had hung up.
  bool gone() const { return gone_; }

 private:
  /// Reads one answer of `kind`, as readLine() and readPassword() say.
  bool read(std::string_view prompt, EditKind kind, std::string* line);
  /// What the editor is told of the terminal now.
  EditScreen screen();
  /// The step after the next read from the terminal; false when it has hung up.
  bool readStep(EditStep* step);
  /// Feeds the keys read and not yet fed, then wipes them.
  EditStep feedTyped();
  /// Reads into the keys not yet fed whatever the terminal gives next; the read's result.
  TerminalReadOutcome readKeys();
  /// Writes `before` and asks the terminal where its cursor is: false when it does not say within
  /// a moment.
  bool cursorReport(std::string_view before, int* row, int* column);

  Terminal& terminal_;
  LineEdit edit_;
  bool gone_ = false;
  // Keys read from the terminal and not yet fed to the editor.
  std::string typed_;
  // A read result that came while waiting for the cursor's place, for the next read.
  std::optional<TerminalReadOutcome> deferred_;
};
