// A terminal in memory, for tests of everything that reads at a terminal without a real one.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/terminal.h"

/// What one read of a FakeTerminal gives.
struct FakeRead {
  /// Returns `bytes`; an empty string is a read that returns nothing (the end-of-file key).
  FakeRead(std::string bytes)  // NOLINT: a plain string is the common case in tables
      : result(bytes.empty() ? TerminalRead::kNothing : TerminalRead::kBytes),
        bytes(std::move(bytes)) {}
  /// Returns `bytes`, as the string constructor.
  FakeRead(const char* bytes) : FakeRead(std::string(bytes)) {}  // NOLINT: as above
  /// A read interrupted by a signal that leaves `events`, and the size then `columns` by `rows`.
  static FakeRead interrupted(TerminalEvents events, int columns = 0, int rows = 0) {
    FakeRead read("");
    read.result = TerminalRead::kInterrupted;
    read.events = events;
    read.columns = columns;
    read.rows = rows;
    return read;
  }
  /// A pause: nothing typed for longer than the editor waits for the rest of a key.
  static FakeRead pause() {
    FakeRead read("");
    read.paused = true;
    return read;
  }
  /// A read that fails with `error`.
  static FakeRead failed(std::string error) {
    FakeRead read("");
    read.result = TerminalRead::kFailed;
    read.error = std::move(error);
    return read;
  }

  /// What the read returns.
  TerminalRead result;
  /// The bytes of a kBytes read.
  std::string bytes;
  /// The events an interrupted read leaves.
  TerminalEvents events;
  /// The width after an interrupted read, 0 for unchanged.
  int columns = 0;
  /// The height after an interrupted read, 0 for unchanged.
  int rows = 0;
  /// The error of a failed read.
  std::string error;
  /// A pause rather than a read: inputWithin() says nothing came, and the next read skips it.
  bool paused = false;
};

/// Serves its reads in order and records what is echoed and which mode is on. Once the reads run
/// out the terminal is gone: it is no terminal any more and every read returns nothing.
class FakeTerminal : public Terminal {
 public:
  /// The mode the terminal is in: the operator's line mode, or the program's.
  enum class Mode { kLine, kEdit };

  /// A terminal of `columns` columns and `rows` rows whose reads give `reads` in order.
  explicit FakeTerminal(std::vector<FakeRead> reads = {}, int columns = 80, int rows = 24)
      : width(columns), height(rows), reads_(std::move(reads)) {}

  // The Terminal interface, as documented there.
  bool inputIsTerminal() override { return isTerminal; }
  TerminalOutcome enter() override {
    if (failures > 0) {
      --failures;
      return {"no terminal settings"};
    }
    mode = Mode::kEdit;
    entered.push_back(mode);
    return {};
  }
  void restore(bool discardTypedAhead) override {
    if (mode == Mode::kLine) return;
    mode = Mode::kLine;
    restored.push_back(discardTypedAhead);
  }
  TerminalReadOutcome read(char* buffer, size_t size) override {
    ++readCount;
    if (paced) ++pacedReads;
    while (next_ < reads_.size() && reads_[next_].paused) ++next_;
    if (next_ == reads_.size()) {
      isTerminal = false;
      return {TerminalRead::kNothing};
    }
    FakeRead& step = reads_[next_];
    // As the process's terminal: no byte past the end of an answer, nor more than asked for.
    size_t answerEnd = step.bytes.find_first_of("\r\n\x04");
    size_t take = std::min(size, answerEnd == std::string::npos ? size : answerEnd + 1);
    if (step.result == TerminalRead::kBytes && step.bytes.size() > take) {
      size_t count = step.bytes.copy(buffer, take);
      step.bytes.erase(0, take);
      return {TerminalRead::kBytes, count};
    }
    ++next_;
    switch (step.result) {
      case TerminalRead::kBytes:
        return {TerminalRead::kBytes, step.bytes.copy(buffer, size)};
      case TerminalRead::kInterrupted:
        pending_.continued |= step.events.continued;
        pending_.resized |= step.events.resized;
        if (step.columns > 0) width = step.columns;
        if (step.rows > 0) height = step.rows;
        break;
      case TerminalRead::kFailed:
        return {TerminalRead::kFailed, 0, step.error};
      case TerminalRead::kNothing:
        break;
    }
    return {step.result};
  }
  bool inputWithin(int) override {
    if (next_ < reads_.size() && reads_[next_].paused) {
      ++next_;
      return false;
    }
    return next_ < reads_.size();
  }
  void pace(bool on) override { paced = on; }
  TerminalKeys keys() override { return terminalKeys; }
  void signalKey(int signal) override { signalled.push_back(signal); }
  void lineOpen(bool open) override { questionOpen = open; }
  void echo(std::string_view bytes) override { echoed.append(bytes); }
  int columns() override { return width; }
  int rows() override { return height; }
  bool showsOutput() override { return promptShown; }
  bool movesCursor() override { return cursorCodes; }
  TerminalEvents takeEvents() override { return std::exchange(pending_, TerminalEvents{}); }

  /// False once the reads have run out, or when set so.
  bool isTerminal = true;
  /// The width reported.
  int width;
  /// The height reported.
  int height;
  /// The editing and signal characters reported.
  TerminalKeys terminalKeys;
  /// Whether reads are paced now.
  bool paced = false;
  /// Whether a question is open now.
  bool questionOpen = false;
  /// The signals asked for by signal keys, in order.
  std::vector<int> signalled;
  /// Whether standard output is this terminal.
  bool promptShown = true;
  /// Whether the terminal takes cursor and erase codes (TERM is not dumb).
  bool cursorCodes = true;
  /// How many times setting a mode fails (with "no terminal settings") before it succeeds.
  int failures = 0;
  /// The mode now on.
  Mode mode = Mode::kLine;
  /// The modes entered, in order.
  std::vector<Mode> entered;
  /// Each restore that gave the operator's settings back: whether it discarded the typed-ahead.
  std::vector<bool> restored;
  /// Everything echoed.
  std::string echoed;
  /// How many reads were made.
  int readCount = 0;
  /// How many of them were paced.
  int pacedReads = 0;

 private:
  std::vector<FakeRead> reads_;
  size_t next_ = 0;
  TerminalEvents pending_;
};
