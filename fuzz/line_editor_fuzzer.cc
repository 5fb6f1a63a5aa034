// The key parser and the line editor over arbitrary keys: whatever arrives (escape sequences and
// control strings cut anywhere, invalid UTF-8, grapheme clusters, controls, pauses, stops and
// resizes between feeds, a width that changes, a terminal without cursor codes or without the
// prompt on it, cursor reports given or not, the signal characters as keys, passwords among the
// answers), every key is read whole and within its bounds, every answer ends, no answer holds an
// ASCII control, a hidden answer draws nothing but its line end and a password not even that, and
// a terminal without cursor codes gets none.
//
// Input: one byte for the terminal's width and whether its signal characters are keys, one for
// the size of the feeds and the terminal's kind, then the keys. In the keys a byte 0xFE stands
// for a stop and continue or a resize (chosen, with the new width and height, by the byte after
// it); 0xFD for a pause longer than the editor waits for the rest of an Esc key; 0xFC for one of a
// set of characters that make grapheme clusters (chosen by the byte after it); 0xFB answers the
// next cursor report (at a place chosen by the byte after it), which otherwise goes unanswered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/line_editor.h"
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
      DecodedChar c = decodeUTF8(rest);
      check(key.length == c.width && (c.code >= 0x20 || !c.valid) && c.code != 0x7F);
    }
  }
}

// No ASCII control, and so no escape sequence, reaches an answer. (A C1 control can: invalid
// bytes are kept as typed, and two of them may meet once a key between them is dropped.)
void checkNoControl(std::string_view line) {
  for (char c : line) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

// One event of the input: keys to feed, or what happens between feeds.
struct Event {
  enum class Kind { kKeys, kPause, kContinued, kResized } kind = Kind::kKeys;
  std::string keys;
  int width = 0;
  int height = 0;
};

// The events of `keys`, fed `chunk` bytes at most at a time; `reports` gets the places of the
// cursor reports, in order.
std::vector<Event> events(std::string_view keys, size_t chunk, std::vector<int>* reports) {
  std::vector<Event> all;
  std::string pending;
  const auto flush = [&] {
    if (!pending.empty()) all.push_back({.keys = std::move(pending)});
    pending.clear();
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(keys[i]);
    if (byte == 0xFD) {
      flush();
      all.push_back({.kind = Event::Kind::kPause});
      continue;
    }
    if (byte >= 0xFB && byte != 0xFD && i + 1 < keys.size()) {
      unsigned char how = static_cast<unsigned char>(keys[++i]);
      if (byte == 0xFB) {
        reports->push_back(how);
      } else if (byte == 0xFC) {
        pending.append(kClusterParts[how % std::size(kClusterParts)]);
      } else {
        flush();
        bool resized = (how & 2) != 0;
        all.push_back({.kind = resized ? Event::Kind::kResized : Event::Kind::kContinued,
                       .width = resized ? 2 + how % 100 : 0,
                       .height = resized ? 1 + how % 7 : 0});
      }
      continue;
    }
    pending.push_back(keys[i]);
    if (pending.size() == chunk) flush();
  }
  flush();
  return all;
}

// Only line ends (none for a password), and the prompt drawn again on a cleared line after a
// stop.
void checkHiddenDraw(std::string_view drawn, const std::string& redraw, bool password) {
  for (size_t at = 0; at < drawn.size();) {
    if (drawn.substr(at).starts_with(redraw)) {
      at += redraw.size();
    } else {
      check(drawn[at] == '\r' || (drawn[at] == '\n' && !password));
      ++at;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int width = 2 + data[0] % 120;
  int height = 24;
  bool signalsAreKeys = data[0] >= 0xF0;
  size_t chunk = 1 + data[1] % 64;
  bool cursorCodes = (data[1] & 0x40) == 0;
  bool promptShown = (data[1] & 0x80) == 0;
  std::string_view keys(reinterpret_cast<const char*>(data) + 2, size - 2);
  checkParser(keys);

  std::vector<int> reports;
  std::vector<Event> all = events(keys, chunk, &reports);
  size_t reportsGiven = 0;
  EditScreen screen{.movesCursor = cursorCodes, .showsOutput = promptShown};
  screen.keys.signalsAreKeys = signalsAreKeys;
  screen.cursorQuery = [&](std::string_view, int* row, int* column) {
    if (reportsGiven == reports.size()) return false;
    int place = reports[reportsGiven++];
    *row = place % 24;
    *column = place % 7;
    return true;
  };
  LineEdit edit;
  size_t next = 0;
  for (size_t answer = 0;; ++answer) {
    // Every third answer hidden, every fifth a password.
    bool password = answer % 5 == 4;
    bool hidden = password || answer % 3 == 2;
    std::string_view prompt = answer % 2 == 0 ? kPrompt : "";
    screen.width = width;
    screen.height = height;
    edit.start(promptShown ? prompt : "",
               password ? EditKind::kPassword
               : hidden ? EditKind::kHidden
                        : EditKind::kShown,
               screen);
    std::string drawn;
    EditStep step = edit.feed({});
    // Bounded: each event is taken once, and a signal consumes its key.
    for (;;) {
      drawn += step.draw;
      if (step.state != EditState::kMore) break;
      if (step.signal != 0) {
        check(signalsAreKeys);
        step = edit.feed({});
        continue;
      }
      if (next == all.size()) return 0;
      const Event& event = all[next++];
      switch (event.kind) {
        case Event::Kind::kKeys:
          step = edit.feed(event.keys);
          break;
        case Event::Kind::kPause:
          step = step.escapeHeld ? edit.escapeTimedOut() : edit.feed({});
          break;
        case Event::Kind::kContinued:
          step = edit.continued(width, height);
          break;
        case Event::Kind::kResized:
          width = event.width;
          height = event.height;
          step = edit.resized(width, height);
          break;
      }
    }
    if (!cursorCodes) check(drawn.find('\x1b') == std::string::npos);
    if (hidden) {
      checkHiddenDraw(drawn,
                      (cursorCodes ? "\r\x1b[J" : "\r") + std::string(promptShown ? prompt : ""),
                      password);
    }
    std::string line;
    if (edit.finish(&line)) checkNoControl(line);
    check(answer <= keys.size());  // every answer takes at least one key
  }
}
