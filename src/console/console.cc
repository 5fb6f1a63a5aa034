#include "console/console.h"

#include <cstring>

#include "console/line_editor.h"
#include "console/secret_buffer.h"
#include "posix/wipe.h"
#include "text/white_space.h"

namespace {

// Large enough that a piped file is read in few calls, small enough to keep memory flat however
// long the input is: consumed input is dropped before each read.
constexpr size_t kChunk = 64 * 1024;
// The first read of a console asks for this much; each read that fills its request doubles the
// next, up to kChunk. A console that reads a few answers (the private ones an answers file's
// values are judged on) then never holds, zeroes and wipes a whole chunk.
constexpr size_t kFirstChunk = 4 * 1024;

constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kBlue = "\x1b[34m";
constexpr std::string_view kBoldGreen = "\x1b[1;32m";
constexpr std::string_view kReset = "\x1b[0m";

}  // namespace

Console::Console(ByteSource& in, ByteSink& out, ByteSink& err, Terminal* terminal, bool colour)
    : in_(in), out_(out), err_(err), terminal_(terminal), colour_(colour), chunk_(kFirstChunk) {}

Console::~Console() {
  releaseTerminal(false);
  posix::wipe(buffer_);
}

void Console::emit(ByteSink& sink, std::string_view bytes) {
  if (bytes.empty()) return;
  // A question is open from the moment its prompt is written, before its read starts.
  bool open = bytes.back() != '\n';
  if (terminalHeld_ && open) terminal_->lineOpen(true);
  sink.write(bytes);
  midLine_ = open;
  if (terminalHeld_ && !open) terminal_->lineOpen(false);
  size_t lastLineFeed = bytes.rfind('\n');
  if (lastLineFeed == std::string_view::npos) {
    openLine_.append(bytes);
  } else {
    openLine_.assign(bytes.substr(lastLineFeed + 1));
  }
}

void Console::print(std::string_view text) { emit(out_, text); }

void Console::printError(std::string_view text) { emit(err_, text); }

void Console::blank() { emit(err_, "\n"); }

void Console::redLine(std::string_view text) {
  emit(out_, colour_ ? std::string(kRed).append(text).append(kReset).append("\n")
                     : std::string(text).append("\n"));
}

void Console::blueLine(std::string_view text) {
  emit(out_, colour_ ? std::string(kBlue).append(text).append(kReset).append("\n")
                     : std::string(text).append("\n"));
}

void Console::successLine(std::string_view text) {
  emit(out_, std::string(kBoldGreen).append(text).append(kReset).append("\n"));
}

bool Console::atTerminal() {
  if (!terminalChecked_) {
    terminalChecked_ = true;
    if (terminal_ != nullptr && terminal_->inputIsTerminal()) {
      editor_ = std::make_unique<LineEditor>(*terminal_);
    }
  }
  return editor_ != nullptr;
}

bool Console::fill() {
  if (ended_) return false;
  // What has been read is dropped, and wiped: it may have been a secret.
  if (pos_ == buffer_.size() || pos_ >= kChunk) {
    dropWiped(buffer_, pos_);
    pos_ = 0;
  }
  if (atTerminal()) {
    holdTerminal();
    std::string line;
    struct Wiped {
      std::string& line;
      ~Wiped() { posix::wipe(line); }
    } wiped{line};
    bool entered = editor_->readLine(openLine_, hidden_, &line);
    // The end-of-file key ends this read only; a terminal that has hung up ends them all.
    ended_ = !entered && editor_->gone();
    if (ended_) return false;
    // The editor ended the line on the screen, at Enter and at the end-of-file key alike.
    openLine_.clear();
    midLine_ = false;
    if (!entered) return false;
    reserveWiped(buffer_, buffer_.size() + line.size() + 1);
    buffer_.append(line).push_back('\n');
    return true;
  }
  size_t old = buffer_.size();
  reserveWiped(buffer_, old + chunk_);
  buffer_.resize(old + chunk_);
  size_t n = in_.read(buffer_.data() + old, chunk_);
  if (n == chunk_ && chunk_ < kChunk) chunk_ *= 2;
  buffer_.resize(old + n);
  if (n == 0) ended_ = true;
  return n > 0;
}

bool Console::peekChar(DecodedChar* c) {
  if (pos_ == buffer_.size() && !fill()) return false;
  // Read more only while the bytes so far are a valid start: on a terminal an invalid byte
  // before the line feed must not wait for the next line.
  do {
    *c = decodeUTF8(std::string_view(buffer_).substr(pos_));
  } while (c->truncated && fill());
  return true;
}

void Console::skipRestOfLine() {
  for (;;) {
    const void* lf = std::memchr(buffer_.data() + pos_, '\n', buffer_.size() - pos_);
    if (lf != nullptr) {
      pos_ = static_cast<const char*>(lf) - buffer_.data() + 1;
      return;
    }
    pos_ = buffer_.size();
    if (!fill()) return;
  }
}

// `*word` stays untouched when no word came. At a terminal, the end-of-file key on an empty line
// ends this read only. Throws only when the input cannot be read (InputEnded with the error).
bool Console::readWord(std::string* word) {
  DecodedChar c;
  for (;;) {
    if (!peekChar(&c)) return false;
    if (c.code == '\n') {
      ++pos_;
      return false;
    }
    if (!isWhiteSpace(c.code)) break;
    pos_ += c.width;
  }
  std::string result;
  do {
    // Answers are mostly ASCII: take a run of it at once rather than a character at a time.
    size_t run = pos_;
    while (run < buffer_.size() && static_cast<unsigned char>(buffer_[run]) < 0x80 &&
           !isWhiteSpace(static_cast<unsigned char>(buffer_[run]))) {
      ++run;
    }
    if (run > pos_) {
      result.append(buffer_, pos_, run - pos_);
      pos_ = run;
    } else {
      bool invalid = c.code == 0xFFFD && c.width == 1;
      result.append(invalid ? "\xEF\xBF\xBD" : std::string_view(buffer_).substr(pos_, c.width));
      pos_ += c.width;
    }
  } while (peekChar(&c) && !isWhiteSpace(c.code));
  *word = std::move(result);
  // The rest of the line belongs to this answer; leaving it would answer the next question.
  skipRestOfLine();
  return true;
}

bool Console::atEnd() { return pos_ == buffer_.size() && !fill(); }

std::string Console::readLine() {
  if (atEnd()) throw InputEnded{};
  size_t scanned = 0;  // bytes after pos_ known to hold no line feed
  for (;;) {
    const char* start = buffer_.data() + pos_;
    const void* lf = std::memchr(start + scanned, '\n', buffer_.size() - pos_ - scanned);
    if (lf != nullptr) {
      size_t length = static_cast<const char*>(lf) - start;
      std::string line(trimWhiteSpace(std::string_view(start, length)));
      pos_ += length + 1;
      return line;
    }
    scanned = buffer_.size() - pos_;
    if (!fill()) {
      std::string line(trimWhiteSpace(std::string_view(buffer_).substr(pos_)));
      pos_ = buffer_.size();
      return line;
    }
  }
}

// Reads at a terminal do this themselves; a dialogue calls it before its first question so that
// the question is written after the mode is on. Throws InputEnded when the terminal cannot be
// set.
void Console::holdTerminal() {
  if (terminalHeld_ || !atTerminal()) return;
  terminalHeld_ = true;
  if (TerminalOutcome entered = terminal_->enter(); !entered.ok()) throw InputEnded{*entered.error};
}

void Console::releaseTerminal(bool discardTypedAhead) {
  if (!terminalHeld_) return;
  terminalHeld_ = false;
  terminal_->restore(discardTypedAhead);
}

TerminalOutcome Console::readPassword(std::string_view prompt, std::string* password) {
  if (!atTerminal()) {
    print(prompt);
    *password = readLine();
    return {};
  }
  // The password is read in the program's mode, as every answer is: no key of it waits in the
  // kernel's line, where a process killed outright would leave it for the shell.
  if (!terminalHeld_) {
    terminalHeld_ = true;
    if (TerminalOutcome entered = terminal_->enter(); !entered.ok()) {
      print(prompt);
      return entered;
    }
  }
  print(prompt);
  try {
    if (!editor_->readPassword(openLine_, password)) throw InputEnded{};
  } catch (const InputEnded& ended) {
    if (ended.error.empty()) throw;
    return {ended.error};
  }
  return {};
}

bool colourWanted(const char* noColor, const char* term, bool outputIsTerminal) {
  if (noColor != nullptr && *noColor != '\0') return false;
  if (term != nullptr && std::string_view(term) == "dumb") return false;
  return outputIsTerminal;
}
