// The console: the one place the dialogue reads answers from and writes prompts to.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/terminal.h"
#include "text/utf8.h"

class LineEditor;

/// Thrown by a read when standard input has ended, or cannot be read, and the dialogue still
/// needs an answer; the command running the interview catches it and writes no document.
struct InputEnded {
  /// Empty when the input came to its end; otherwise the system's text for the error that
  /// stopped the read.
  std::string error;
  /// True when the failure has already been reported on the console.
  bool reported = false;
};

/// A source of raw bytes (standard input, or a string in tests).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads at most `size` bytes into `buffer`; returns how many, 0 at the end of input. Throws
  /// InputEnded with the error's text when the read fails.
  virtual size_t read(char* buffer, size_t size) = 0;
};

/// A sink of raw bytes; every call reaches its destination before it returns (no buffering).
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Writes all of `bytes`; a failure to write is not reported.
  virtual void write(std::string_view bytes) = 0;
};

/// Input, output and colour of the dialogue. Every prompt routine takes one by reference;
/// no routine touches the process's streams directly.
class Console {
 public:
  /// `terminal` may be null. When it is a terminal, answers are read there, through the line
  /// editor, and `in` is not used; otherwise everything is read from `in`.
  Console(ByteSource& in, ByteSink& out, ByteSink& err, Terminal* terminal, bool colour);
  /// Releases the terminal, keeping what was typed ahead.
  ~Console();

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
  /// `text` and a line feed on standard output in bold green, whether colour is on or not (the
  /// line that reports a written document has always carried it).
  void successLine(std::string_view text);
  /// True when red and blue lines carry colour sequences.
  bool colour() const { return colour_; }
  /// True when the last text written, to either stream, did not end its line (a prompt
  /// waiting for its answer): a message written now would land on the prompt's line.
  bool midLine() const { return midLine_; }

  /// While true, answers read at a terminal are not drawn and never offered for recall; the
  /// line feed of Enter is still written. Reads from anything else are not affected.
  void setHidden(bool hidden) { hidden_ = hidden; }

  /// The one-word read: false when a line feed or the end of input came before any word;
  /// otherwise stores the word, consumes the rest of its line and returns true.
  bool readWord(std::string* word);
  /// True once the input has ended and every byte of it has been consumed. At a terminal this
  /// reads the next line, and the end-of-file key on an empty line is an end for this call only.
  /// Throws InputEnded when the input cannot be read.
  bool atEnd();
  /// The one-line read: the next line, trimmed of white space. Throws InputEnded when the
  /// input has ended with nothing left to read, or cannot be read.
  std::string readLine();
  /// Writes `prompt` and reads a password: at a terminal by the line editor's password rules,
  /// otherwise one trimmed line. Fails when the terminal cannot be set up or read; throws
  /// InputEnded at the end of input or when the terminal has gone.
  TerminalOutcome readPassword(std::string_view prompt, std::string* password);

  /// At a terminal, puts it in the program's mode (no echo, each key as typed) until
  /// releaseTerminal(), so that nothing typed between two questions is echoed.
  void holdTerminal();
  /// Gives the terminal its settings back, if held; with `discardTypedAhead`, what was typed and
  /// not yet read goes too (the run ended early: none of it was meant for the shell).
  void releaseTerminal(bool discardTypedAhead);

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
  /// True when answers come from a terminal (decided at the first read).
  bool atTerminal();

  ByteSource& in_;
  ByteSink& out_;
  ByteSink& err_;
  Terminal* terminal_;
  bool colour_;
  bool midLine_ = false;
  // The text written since the last line feed: the prompt a read at a terminal starts after.
  std::string openLine_;
  bool hidden_ = false;
  bool terminalChecked_ = false;
  bool terminalHeld_ = false;
  std::unique_ptr<LineEditor> editor_;
  std::string buffer_;
  size_t pos_ = 0;
  // How much the next read of `in_` asks for; grows while reads fill it.
  size_t chunk_;
  bool ended_ = false;
};

/// Hides the answers read at a terminal for as long as it lives.
class HiddenAnswers {
 public:
  /// Hides the answers `console` reads from now on.
  explicit HiddenAnswers(Console& console) : console_(console) { console_.setHidden(true); }
  /// Shows them again.
  ~HiddenAnswers() { console_.setHidden(false); }
  HiddenAnswers(const HiddenAnswers&) = delete;
  HiddenAnswers& operator=(const HiddenAnswers&) = delete;

 private:
  Console& console_;
};

/// The colour decision: off when `noColor` (the value of NO_COLOR, null when unset) is
/// non-empty, when `term` (the value of TERM) is exactly "dumb", or when standard output is not a
/// terminal; on otherwise.
bool colourWanted(const char* noColor, const char* term, bool outputIsTerminal);

/// The console on the process's descriptors 0, 1 and 2, made at first use. Colour is off when
/// NO_COLOR is non-empty, TERM is "dumb", or standard output is not a terminal.
Console& processConsole();
