// The console: the one place the dialogue reads answers from and writes prompts to.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "text/utf8.h"

/// Thrown by a read when standard input has ended and the dialogue still needs an answer.
/// The command running the interview catches it, says so in one line on standard error,
/// writes no document and ends with exit status 2.
struct InputEnded {};

/// A source of raw bytes (standard input, or a string in tests).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads at most `size` bytes into `buffer`; returns how many, 0 at the end of input.
  /// Never throws; an error counts as the end of input.
  virtual size_t read(char* buffer, size_t size) = 0;
};

/// A sink of raw bytes; every call reaches its destination before it returns (no buffering).
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Writes all of `bytes`; a failure to write is not reported.
  virtual void write(std::string_view bytes) = 0;
};

/// The terminal facilities of the password prompt, behind one interface so that the echo-off
/// path runs in a real pseudo-terminal in tests and everything else without one.
class Terminal {
 public:
  virtual ~Terminal() = default;
  /// True when standard input is a terminal.
  virtual bool inputIsTerminal() = 0;
  /// Switches echo off (keeping canonical input and signals, CR mapped to LF) until the returned
  /// guard is destroyed; the saved settings are also put back if a signal ends the process.
  /// Returns null and sets `*error` when the settings cannot be read or applied.
  virtual std::unique_ptr<struct EchoGuard> echoOff(std::string* error) = 0;
};

/// Restores the terminal settings it was made for when destroyed.
struct EchoGuard {
  virtual ~EchoGuard() = default;
};

/// Input, output and colour of the dialogue. Every prompt routine takes one by reference;
/// no routine touches the process's streams directly.
class Console {
 public:
  /// `terminal` may be null: the password is then read as one line from `in`.
  Console(ByteSource& in, ByteSink& out, ByteSink& err, Terminal* terminal, bool colour);

  /// Writes `text` to standard output as it stands.
  void print(std::string_view text);
  /// Writes `text` to standard error as it stands.
  void printError(std::string_view text);
  /// Writes one empty line to standard error: the spacing line between questions.
  void blank();
  /// `text` and a line feed on standard output, in red when colour is on.
  void redLine(std::string_view text);
  /// `text` and a line feed on standard output, in blue when colour is on.
  void blueLine(std::string_view text);
  /// True when red and blue lines carry colour sequences.
  bool colour() const { return colour_; }
  /// True when the last text written, to either stream, did not end its line (a prompt
  /// waiting for its answer): a message written now would land on the prompt's line.
  bool midLine() const { return midLine_; }

  /// The one-word read. Returns false when a line feed or the end of input came before any
  /// word (then `*word` is untouched); otherwise stores the word, consumes the rest of the
  /// line including its line feed, and returns true. Never throws.
  bool readWord(std::string* word);
  /// True once the input has ended and every byte of it has been consumed.
  bool atEnd();
  /// The one-line read: the next line, trimmed of white space. Throws InputEnded when the
  /// input has ended with nothing left to read.
  std::string readLine();
  /// Reads a password: on a terminal with echo off, the bytes up to the line feed as typed
  /// (0x08 removes the last byte, carriage returns are dropped, a read that returns nothing is
  /// repeated); otherwise one trimmed line. Returns false and sets `*error` when the terminal
  /// cannot be set up. Throws InputEnded at the end of input or when the terminal has gone.
  bool readPassword(std::string* password, std::string* error);

 private:
  /// Writes `bytes` to `sink` and remembers whether they left a line open.
  void emit(ByteSink& sink, std::string_view bytes);
  /// Reads the next chunk of input onto the buffer, first dropping what has been consumed.
  /// Returns false, and marks the input ended, when the source has nothing more.
  bool fill();
  /// Decodes the next character without consuming it; false at the end of input.
  bool peekChar(DecodedChar* c);
  /// Consumes everything up to and including the next line feed, or to the end of input.
  void skipRestOfLine();
  /// The echo-off read of a password on a terminal, byte by byte through the buffer.
  std::string readTerminalPassword();

  ByteSource& in_;
  ByteSink& out_;
  ByteSink& err_;
  Terminal* terminal_;
  bool colour_;
  bool midLine_ = false;
  std::string buffer_;
  size_t pos_ = 0;
  bool ended_ = false;
};

/// The colour decision: off when `noColor` (the value of NO_COLOR, null when unset) is
/// non-empty, when `term` (the value of TERM) is exactly "dumb", or when standard output is not a
/// terminal; on otherwise.
bool colourWanted(const char* noColor, const char* term, bool outputIsTerminal);

/// The console on the process's descriptors 0, 1 and 2, made at first use. Colour is off when
/// NO_COLOR is non-empty, TERM is "dumb", or standard output is not a terminal.
Console& processConsole();
