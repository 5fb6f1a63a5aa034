// The key parser and the line editor over arbitrary keys: whatever arrives (escape sequences and
// control strings cut anywhere, invalid UTF-8, grapheme clusters, controls, pauses and signals
// between reads, a width that changes, a terminal without cursor codes or without the prompt on
// it, the signal characters as keys, passwords among the answers), every key is read whole and
// within its bounds, every read ends, no answer holds an ASCII control, a hidden answer draws
// nothing but its line end and a password not even that, no read leaves the terminal paced, and
// a terminal without cursor codes gets none.
//
// Input: one byte for the terminal's width and whether its signal characters are keys, one for
// the size of the reads and the terminal's kind, then the keys. In the keys a byte 0xFE stands
// for a read interrupted by a stop and continue or a resize (chosen, with the new width and
// height, by the byte after it); 0xFD for a pause
// longer than the editor waits for the rest of an Esc key; 0xFC for one of a set of characters
// that make grapheme clusters (chosen by the byte after it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/line_editor.h"
#include "console/testing/fake_terminal.h"
#include "text/utf8.h"

namespace {

constexpr std::string_view kPrompt = "Prompt: ";

void check(bool condition) {
  if (!condition) std::abort();
}

// Marks, joiners, flags, jamo, skin tones and a conjunct's parts, to build clusters from.
constexpr std::string_view kClusterParts[] = {
    "e",
    "\xcc\x81",          // combining acute
    "\xcc\x83",          // combining tilde
    "\xe2\x80\x8d",      // ZWJ
    "\xef\xb8\x8f",      // VS16
    "\xf0\x9f\x91\xa8",  // man
    "\xf0\x9f\x91\xa9",  // woman
    "\xf0\x9f\x8f\xbd",  // skin tone
    "\xf0\x9f\x87\xaf",  // regional indicator J
    "\xf0\x9f\x87\xb5",  // regional indicator P
    "\xe1\x84\x92",      // Hangul choseong
    "\xe1\x85\xa1",      // Hangul jungseong
    "\xe1\x86\xab",      // Hangul jongseong
    "\xea\xb0\x80",      // a Hangul syllable
    "\xe0\xa4\x95",      // Devanagari KA
    "\xe0\xa5\x8d",      // virama
    "\xe0\xa4\xbf",      // vowel sign I
    "\xe6\xbc\xa2",      // a wide ideograph
    "\r\n",
};

// The key at the start of every suffix of `keys`: complete keys are within the bytes, never
// empty, text is one character or one invalid byte, and a control string is cut at its cap.
void checkParser(std::string_view keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string_view rest = keys.substr(i);
    Key key;
    if (!parseKey(rest, &key)) {
      check(rest[0] == '\x1b' || static_cast<unsigned char>(rest[0]) >= 0xC2);
      continue;
    }
    check(key.length >= 1 && key.length <= rest.size() && key.length <= 4096);
    if (key.action == KeyAction::kInsert) {
      DecodedChar c = decodeUtf8(rest);
      check(key.length == c.width && (c.code >= 0x20 || !c.valid) && c.code != 0x7F);
    }
  }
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
  bool signalsAreKeys = data[0] >= 0xF0;
  size_t chunk = 1 + data[1] % 64;
  bool cursorCodes = (data[1] & 0x40) == 0;
  bool promptShown = (data[1] & 0x80) == 0;
  std::string_view keys(reinterpret_cast<const char*>(data) + 2, size - 2);
  checkParser(keys);

  std::vector<FakeRead> reads;
  std::string pending;
  for (size_t i = 0; i < keys.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(keys[i]);
    if (byte == 0xFD) {
      if (!pending.empty()) reads.emplace_back(std::move(pending));
      pending.clear();
      reads.push_back(FakeRead::pause());
      continue;
    }
    if (byte == 0xFC && i + 1 < keys.size()) {
      unsigned char which = static_cast<unsigned char>(keys[++i]);
      pending.append(kClusterParts[which % std::size(kClusterParts)]);
      continue;
    }
    if (byte == 0xFE && i + 1 < keys.size()) {
      if (!pending.empty()) reads.emplace_back(std::move(pending));
      pending.clear();
      unsigned char how = static_cast<unsigned char>(keys[++i]);
      reads.push_back(FakeRead::interrupted(
          {.continued = (how & 1) != 0, .resized = (how & 2) != 0},
          (how & 2) != 0 ? 2 + how % 100 : 0, (how & 2) != 0 ? 1 + how % 7 : 0));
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
  terminal.cursorCodes = cursorCodes;
  terminal.promptShown = promptShown;
  terminal.terminalKeys.signalsAreKeys = signalsAreKeys;
  LineEditor editor(terminal);
  // One read per key at most: a read that neither ends nor consumes anything would loop.
  for (size_t read = 0; read <= keys.size() + 1; ++read) {
    // Every third read hidden, every fifth a password.
    bool password = read % 5 == 4;
    bool hidden = password || read % 3 == 2;
    std::string_view prompt = read % 2 == 0 ? kPrompt : "";
    size_t drawn = terminal.echoed.size();
    std::string line;
    bool answered;
    try {
      answered =
          password ? editor.readPassword(prompt, &line) : editor.readLine(prompt, hidden, &line);
    } catch (const InputEnded&) {
      return 0;
    }
    check(!terminal.paced && !terminal.questionOpen);
    if (!cursorCodes) check(terminal.echoed.find('\x1b') == std::string::npos);
    if (hidden) {
      // Only line ends (none for a password), and the prompt drawn again on a cleared line after
      // a stop.
      const std::string redraw =
          (cursorCodes ? "\r\x1b[J" : "\r") + std::string(promptShown ? prompt : "");
      std::string_view shown = std::string_view(terminal.echoed).substr(drawn);
      for (size_t at = 0; at < shown.size();) {
        if (shown.substr(at).starts_with(redraw)) {
          at += redraw.size();
        } else {
          check(shown[at] == '\r' || (shown[at] == '\n' && !password));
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
