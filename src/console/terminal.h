// The terminal behind standard input: its modes, its keys, its echo and its size, behind one
// interface so that the editing and echo-off paths run in a real pseudo-terminal in tests and
// everything else over a fake.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// The terminal's own editing and signal characters, from its settings; 0 for one switched off.
struct TerminalKeys {
  /// Erases the character before the cursor (besides DEL and BS).
  unsigned char erase = 0x7F;
  /// Erases the line before the cursor.
  unsigned char kill = 0x15;
  /// Erases the word before the cursor.
  unsigned char wordErase = 0x17;
  /// Interrupts the run (SIGINT).
  unsigned char interrupt = 0x03;
  /// Quits the run (SIGQUIT).
  unsigned char quit = 0x1C;
  /// Stops the run (SIGTSTP).
  unsigned char suspend = 0x1A;
  /// True when the terminal is not the process's controlling one: the kernel sends no signal for
  /// the interrupt, quit and suspend characters, which arrive as keys for the program to act on.
  bool signalsAreKeys = false;
};

/// What one read from the terminal gave.
enum class TerminalRead {
  /// At least one byte.
  kBytes,
  /// Nothing: the terminal has hung up and SIGHUP, which a hang-up sends, is ignored.
  kNothing,
  /// A signal came first (the process was continued, or the window changed size).
  kInterrupted,
  /// The read failed; the error's text is given.
  kFailed,
};

/// What setting up or reading the terminal came to: ok(), or the system's words for the failure.
struct TerminalOutcome {
  /// Set when the terminal could not be set up or read.
  std::optional<std::string> error;
  /// True when nothing failed.
  bool ok() const { return !error; }
};

/// One read from the terminal: what it gave, with the count of bytes or the failure.
struct TerminalReadOutcome {
  /// What the read gave.
  TerminalRead result = TerminalRead::kBytes;
  /// The bytes stored, for kBytes.
  size_t count = 0;
  /// The system's words for the failure, for kFailed.
  std::string error;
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
  /// Puts the terminal in the program's mode (no echo, each key as typed, signal characters
  /// kept); the first call saves the settings restore() gives back, and every signal that ends
  /// or stops the process gives them back first.
  virtual TerminalOutcome enter() = 0;
  /// Gives the terminal back the settings saved at the first enter(), once; with
  /// `discardTypedAhead` what was typed and not yet read goes too, so that it never reaches the
  /// shell. Does nothing when no mode is on.
  virtual void restore(bool discardTypedAhead) = 0;
  /// Waits for input and reads at most `size` bytes into `buffer`, none beyond the first CR, LF
  /// or end-of-file character. Never retries by itself after a signal.
  virtual TerminalReadOutcome read(char* buffer, size_t size) = 0;
  /// True when input is there to read within `milliseconds`; false after that time, or when a
  /// signal comes first.
  virtual bool inputWithin(int milliseconds) = 0;
  /// While `paced`, read() and inputWithin() never wait on the terminal: they wake at a fixed
  /// period and take what has arrived, so the process's counts of wake-ups and context switches
  /// tell nothing of the keys typed (a secret's length, its rhythm).
  virtual void pace(bool paced) = 0;
  /// The terminal's editing and signal characters.
  virtual TerminalKeys keys() = 0;
  /// Acts on the interrupt or quit character typed where the kernel sends no signal for it: ends
  /// the run exactly as `signal` from the keyboard would (a signal the process ignores changes
  /// nothing).
  virtual void signalKey(int signal) = 0;
  /// While `open`, a question waits on the terminal's screen: a signal that ends the run first
  /// writes a line feed there, so that the shell's next words start a line of their own.
  virtual void lineOpen(bool open) = 0;
  /// Writes `bytes` on the terminal itself (the echo of what is typed), whatever standard output
  /// is. A failure to write is not reported.
  virtual void echo(std::string_view bytes) = 0;
  /// The width of the terminal in columns, 0 when it cannot be told.
  virtual int columns() = 0;
  /// The height of the terminal in rows, 0 when it cannot be told.
  virtual int rows() = 0;
  /// True when standard output is this same terminal, so prompts are on its screen.
  virtual bool showsOutput() = 0;
  /// False when TERM is unset or "dumb": the terminal takes no cursor movement or erase codes.
  virtual bool movesCursor() = 0;
  /// The events since the last call, which are then cleared.
  virtual TerminalEvents takeEvents() = 0;
};
