// The line editor over arbitrary keys: whatever arrives (escape sequences cut anywhere, invalid
// UTF-8, controls, signals between reads, a width that changes), every read ends, no answer holds
// an ASCII control, and a hidden answer draws nothing but its line end.
//
// Input: one byte for the terminal's width, one for the size of the reads, then the keys. A byte
// 0xFE in the keys stands for a read interrupted by a stop and continue or a resize (chosen, with
// the new width, by the byte after it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/testing/fake_terminal.h"
#include "console/line_editor.h"

namespace {

constexpr std::string_view kPrompt = "Prompt: ";

void check(bool condition) {
  if (!condition) std::abort();
}

// No ASCII control, and so no escape sequence, reaches an answer. (A C1 control can: invalid
// bytes are kept as typed, and two of them may meet once a key between them is dropped.)
void checkNoControl(std::string_view line) {
  for (char c : line) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int columns = 2 + data[0] % 120;
  size_t chunk = 1 + data[1] % 64;
  std::string_view keys(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::vector<FakeRead> reads;
  std::string pending;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (static_cast<unsigned char>(keys[i]) == 0xFE && i + 1 < keys.size()) {
      if (!pending.empty()) reads.emplace_back(std::move(pending));
      pending.clear();
      unsigned char how = static_cast<unsigned char>(keys[++i]);
      reads.push_back(
          FakeRead::interrupted({.continued = (how & 1) != 0, .resized = (how & 2) != 0},
                                (how & 2) != 0 ? 2 + how % 100 : 0));
      continue;
    }
    pending.push_back(keys[i]);
    if (pending.size() == chunk) {
      reads.emplace_back(std::move(pending));
      pending.clear();
    }
  }
  if (!pending.empty()) reads.emplace_back(std::move(pending));

  FakeTerminal terminal(std::move(reads), columns);
  LineEditor editor(terminal);
  // One read per key at most: a read that neither ends nor consumes anything would loop.
  for (size_t read = 0; read <= keys.size() + 1; ++read) {
    bool hidden = read % 3 == 2;
    std::string_view prompt = read % 2 == 0 ? kPrompt : "";
    size_t drawn = terminal.echoed.size();
    std::string line;
    bool answered;
    try {
      answered = editor.readLine(prompt, hidden, &line);
    } catch (const InputEnded&) {
      return 0;
    }
    check(terminal.mode == FakeTerminal::Mode::kLine);
    if (hidden) {
      // Only line ends, and the prompt drawn again on a cleared line after a stop.
      const std::string redraw = "\r\x1b[J" + std::string(prompt);
      std::string_view shown = std::string_view(terminal.echoed).substr(drawn);
      for (size_t at = 0; at < shown.size();) {
        if (shown.substr(at).starts_with(redraw)) {
          at += redraw.size();
        } else {
          check(shown[at] == '\r' || shown[at] == '\n');
          ++at;
        }
      }
    }
    if (!answered) {
      if (editor.gone()) return 0;
      continue;
    }
    checkNoControl(line);
  }
  std::abort();  // more answers than keys
}
