// The terminal behind standard input: its modes, its keys, its echo and its size, behind one
// interface so that the editing and echo-off paths run in a real pseudo-terminal in tests and
// everything else over a fake.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

/// Restores the terminal settings it was made for when destroyed.
struct TerminalMode {
  virtual ~TerminalMode() = default;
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
  /// The password's mode: echo off, canonical input and signals kept, CR mapped to LF; the input
  /// typed ahead is discarded. Holds until the returned guard is destroyed, and is lifted first
  /// whenever a signal ends or stops the process. Returns null and sets `*error` when the
  /// settings cannot be read or applied.
  virtual std::unique_ptr<TerminalMode> echoOff(std::string* error) = 0;
  /// The line editor's mode: no echo, no line discipline (each key arrives as typed), signal keys
  /// kept. Otherwise as echoOff, except that typed-ahead input is kept.
  virtual std::unique_ptr<TerminalMode> editMode(std::string* error) = 0;
  /// Waits for input and reads at most `size` bytes into `buffer`, setting `*count` for kBytes and
  /// `*error` for kFailed. Never retries by itself after a signal.
  virtual TerminalRead read(char* buffer, size_t size, size_t* count, std::string* error) = 0;
  /// How many bytes have been typed and not yet read. Right after editMode these were typed in
  /// line mode, and the terminal has already echoed them.
  virtual size_t waitingInput() = 0;
  /// Writes `bytes` on the terminal itself (the echo of what is typed), whatever standard output
  /// is. A failure to write is not reported.
  virtual void echo(std::string_view bytes) = 0;
  /// The width of the terminal in columns, 0 when it cannot be told.
  virtual int columns() = 0;
  /// True when standard output is this same terminal, so prompts are on its screen.
  virtual bool showsOutput() = 0;
  /// The events since the last call, which are then cleared.
  virtual TerminalEvents takeEvents() = 0;
};
