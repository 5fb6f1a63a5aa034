#include "console/console.h"

#include <cstring>

#include "text/white_space.h"

namespace {

// Large enough that a piped file is read in few calls, small enough to keep memory flat however
// long the input is: consumed input is dropped before each read.
constexpr size_t kChunk = 64 * 1024;

constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kBlue = "\x1b[34m";
constexpr std::string_view kReset = "\x1b[0m";

}  // namespace

Console::Console(ByteSource& in, ByteSink& out, ByteSink& err, Terminal* terminal, bool colour)
    : in_(in), out_(out), err_(err), terminal_(terminal), colour_(colour) {}

void Console::emit(ByteSink& sink, std::string_view bytes) {
  if (bytes.empty()) return;
  sink.write(bytes);
  midLine_ = bytes.back() != '\n';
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

bool Console::fill() {
  if (ended_) return false;
  if (pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  } else if (pos_ >= kChunk) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  size_t old = buffer_.size();
  buffer_.resize(old + kChunk);
  size_t n = in_.read(buffer_.data() + old, kChunk);
  buffer_.resize(old + n);
  if (n == 0) ended_ = true;
  return n > 0;
}

bool Console::peekChar(DecodedChar* c) {
  if (pos_ == buffer_.size() && !fill()) return false;
  // Read more only while the bytes so far are a valid start: on a terminal an invalid byte
  // before the line feed must not wait for the next line.
  do {
    *c = decodeUtf8(std::string_view(buffer_).substr(pos_));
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

std::string Console::readTerminalPassword() {
  std::string password;
  for (;;) {
    if (pos_ == buffer_.size()) {
      // The end-of-file key only makes one read return nothing; the operator may still type
      // the password. A terminal that is gone, though, would return nothing for ever.
      ended_ = false;
      if (!fill()) {
        if (!terminal_->inputIsTerminal()) throw InputEnded{};
        continue;
      }
    }
    char byte = buffer_[pos_++];
    if (byte == '\n') return password;
    if (byte == '\b') {
      if (!password.empty()) password.pop_back();
    } else if (byte != '\r') {
      password.push_back(byte);
    }
  }
}

bool Console::readPassword(std::string* password, std::string* error) {
  if (terminal_ == nullptr || !terminal_->inputIsTerminal()) {
    *password = readLine();
    return true;
  }
  std::unique_ptr<EchoGuard> echoOff = terminal_->echoOff(error);
  if (!echoOff) return false;
  *password = readTerminalPassword();
  return true;
}

bool colourWanted(const char* noColor, const char* term, bool outputIsTerminal) {
  if (noColor != nullptr && *noColor != '\0') return false;
  if (term != nullptr && std::string_view(term) == "dumb") return false;
  return outputIsTerminal;
}
