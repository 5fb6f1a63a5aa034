// The terminal behind standard input: its modes, its keys, its echo and its size, behind one
// interface so that the editing and echo-off paths run in a real pseudo-terminal in tests and
// everything else over a fake.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The modes the program puts the terminal in while it holds it.
enum class InputMode {
  /// The program's own: no echo, no line discipline (each key arrives as typed), signal keys
  /// kept. The program draws what it reads. Held for the whole dialogue.
  kEdit,
  /// The password's: echo off, canonical input and signals kept, CR mapped to LF. Entering it
  /// discards what was typed and not yet read.
  kPassword,
};

/// What one read from the terminal gave.
enum class TerminalRead {
  /// At least one byte.
  kBytes,
  /// Nothing: the terminal has hung up, or in line mode the end-of-file key was typed.
  kNothing,
  /// A signal came first (the process was continued, or the window changed size).
  kInterrupted,
  /// The read failed; the error's text is given.
  kFailed,
};

/// The signals a read may have been interrupted by, gathered since they were last taken.
struct TerminalEvents {
  /// The process was stopped and continued: the line on the screen must be drawn again.
  bool continued = false;
  /// The window changed size: lines wrap at a new width.
  bool resized = false;
};

/// The terminal standard input comes from.
class Terminal {
 public:
  virtual ~Terminal() = default;
  /// True when standard input is a terminal.
  virtual bool inputIsTerminal() = 0;
  /// Puts the terminal in `mode`. The first call saves the settings the terminal had, which come
  /// back at restore(); until then every signal that ends or stops the process gives them back
  /// first (discarding what was typed and not read), and a continue puts `mode` on again. Returns
  /// false and sets `*error` when the settings cannot be read or applied.
  virtual bool enter(InputMode mode, std::string* error) = 0;
  /// Gives the terminal back the settings saved at the first enter(), once; with
  /// `discardTypedAhead` what was typed and not yet read goes too, so that it never reaches the
  /// shell. Does nothing when no mode is on.
  virtual void restore(bool discardTypedAhead) = 0;
  /// Waits for input and reads at most `size` bytes into `buffer`, setting `*count` for kBytes and
  /// `*error` for kFailed. Never retries by itself after a signal.
  virtual TerminalRead read(char* buffer, size_t size, size_t* count, std::string* error) = 0;
  /// True when input is there to read within `milliseconds`; false after that time, or when a
  /// signal comes first.
  virtual bool inputWithin(int milliseconds) = 0;
  /// Writes `bytes` on the terminal itself (the echo of what is typed), whatever standard output
  /// is. A failure to write is not reported.
  virtual void echo(std::string_view bytes) = 0;
  /// The width of the terminal in columns, 0 when it cannot be told.
  virtual int columns() = 0;
  /// True when standard output is this same terminal, so prompts are on its screen.
  virtual bool showsOutput() = 0;
  /// False when TERM is unset or "dumb": the terminal takes no cursor movement or erase codes.
  virtual bool movesCursor() = 0;
  /// The events since the last call, which are then cleared.
  virtual TerminalEvents takeEvents() = 0;
};
