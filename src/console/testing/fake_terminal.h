// A terminal in memory, for tests of everything that reads at a terminal without a real one.
#pragma once

#include <memory>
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
  /// A read interrupted by a signal that leaves `events`, and the width then `columns`.
  static FakeRead interrupted(TerminalEvents events, int columns = 0) {
    FakeRead read("");
    read.result = TerminalRead::kInterrupted;
    read.events = events;
    read.columns = columns;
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
  /// The error of a failed read.
  std::string error;
};

/// Serves its reads in order and records what is echoed and which mode is on. Once the reads run
/// out the terminal is gone: it is no terminal any more and every read returns nothing.
class FakeTerminal : public Terminal {
 public:
  /// The mode the terminal is in.
  enum class Mode { kLine, kEchoOff, kEdit };

  /// A terminal of `columns` columns whose reads give `reads` in order.
  explicit FakeTerminal(std::vector<FakeRead> reads = {}, int columns = 80)
      : width(columns), reads_(std::move(reads)) {}

  // The Terminal interface, as documented there.
  bool inputIsTerminal() override { return isTerminal; }
  std::unique_ptr<TerminalMode> echoOff(std::string* error) override {
    return enter(Mode::kEchoOff, error);
  }
  std::unique_ptr<TerminalMode> editMode(std::string* error) override {
    return enter(Mode::kEdit, error);
  }
  TerminalRead read(char* buffer, size_t size, size_t* count, std::string* error) override {
    ++readCount;
    if (next_ == reads_.size()) {
      isTerminal = false;
      return TerminalRead::kNothing;
    }
    FakeRead& step = reads_[next_];
    if (step.result == TerminalRead::kBytes && step.bytes.size() > size) {
      // A long read is split as the kernel would split it.
      *count = step.bytes.copy(buffer, size);
      step.bytes.erase(0, size);
      return TerminalRead::kBytes;
    }
    ++next_;
    switch (step.result) {
      case TerminalRead::kBytes:
        *count = step.bytes.copy(buffer, size);
        break;
      case TerminalRead::kInterrupted:
        pending_.continued |= step.events.continued;
        pending_.resized |= step.events.resized;
        if (step.columns > 0) width = step.columns;
        break;
      case TerminalRead::kFailed:
        *error = step.error;
        break;
      case TerminalRead::kNothing:
        break;
    }
    return step.result;
  }
  size_t waitingInput() override { return std::exchange(waiting, 0); }
  void echo(std::string_view bytes) override { echoed.append(bytes); }
  int columns() override { return width; }
  bool showsOutput() override { return promptShown; }
  TerminalEvents takeEvents() override { return std::exchange(pending_, TerminalEvents{}); }

  /// False once the reads have run out, or when set so.
  bool isTerminal = true;
  /// The width reported.
  int width;
  /// What waitingInput reports the next time it is asked (then 0 again).
  size_t waiting = 0;
  /// Whether standard output is this terminal.
  bool promptShown = true;
  /// How many times setting a mode fails (with "no terminal settings") before it succeeds.
  int failures = 0;
  /// The mode now on.
  Mode mode = Mode::kLine;
  /// The modes entered, in order.
  std::vector<Mode> entered;
  /// Everything echoed.
  std::string echoed;
  /// How many reads were made.
  int readCount = 0;

 private:
  struct Guard : TerminalMode {
    Guard(FakeTerminal* terminal, Mode mode) : terminal(terminal), before(terminal->mode) {
      terminal->mode = mode;
      terminal->entered.push_back(mode);
    }
    ~Guard() override { terminal->mode = before; }
    FakeTerminal* terminal;
    Mode before;
  };

  std::unique_ptr<TerminalMode> enter(Mode mode, std::string* error) {
    if (failures > 0) {
      --failures;
      *error = "no terminal settings";
      return nullptr;
    }
    return std::make_unique<Guard>(this, mode);
  }

  std::vector<FakeRead> reads_;
  size_t next_ = 0;
  TerminalEvents pending_;
};
