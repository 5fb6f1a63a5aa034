#include "console/line_editor.h"

#include "console/console.h"
#include "text/display_width.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace {

// A paste arrives in reads of this size at most; the keys of one read are applied together and
// drawn with one write.
constexpr size_t kChunk = 64 * 1024;
// Enough answers to recall the whole of any interview.
constexpr size_t kHistoryLimit = 200;
constexpr char kEsc = '\x1b';
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One character of the line as the screen shows it: a byte that is not UTF-8 is shown as U+FFFD,
// so that nothing typed can reach the terminal as a control.
struct Glyph {
  std::string_view shown;
  size_t length;
  int columns;
};

Glyph glyphAt(std::string_view text) {
  DecodedChar c = decodeUtf8(text);
  if (!c.valid) return {kReplacement, 1, 1};
  return {text.substr(0, c.width), c.width, displayColumns(c.code)};
}

void appendShown(std::string* out, std::string_view text) {
  while (!text.empty()) {
    Glyph g = glyphAt(text);
    out->append(g.shown);
    text.remove_prefix(g.length);
  }
}

void appendMove(std::string* out, int count, char direction) {
  out->append("\x1b[").append(std::to_string(count)).push_back(direction);
}

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The final letter of an arrow, Home or End key, the same in its CSI and SS3 forms.
KeyAction letterAction(char final) {
  switch (final) {
    case 'A':
      return KeyAction::kUp;
    case 'B':
      return KeyAction::kDown;
    case 'C':
      return KeyAction::kRight;
    case 'D':
      return KeyAction::kLeft;
    case 'H':
      return KeyAction::kHome;
    case 'F':
      return KeyAction::kEnd;
    default:
      return KeyAction::kIgnore;
  }
}

KeyAction csiAction(std::string_view parameters, bool intermediates, char final) {
  if (intermediates || parameters.find_first_not_of("0123456789;") != std::string_view::npos) {
    return KeyAction::kIgnore;
  }
  if (final != '~') return letterAction(final);
  std::string_view number = parameters.substr(0, parameters.find(';'));
  if (number == "1" || number == "7") return KeyAction::kHome;
  if (number == "4" || number == "8") return KeyAction::kEnd;
  if (number == "3") return KeyAction::kDelete;
  return KeyAction::kIgnore;
}

bool parseEscape(std::string_view bytes, Key* key) {
  if (bytes.size() < 2) return false;
  const auto in = [&](size_t i, int low, int high) {
    return i < bytes.size() && bytes[i] >= low && bytes[i] <= high;
  };
  if (bytes[1] == '[') {
    size_t i = 2;
    while (in(i, 0x30, 0x3F)) ++i;
    size_t parametersEnd = i;
    while (in(i, 0x20, 0x2F)) ++i;
    if (i == bytes.size()) return false;
    if (!in(i, 0x40, 0x7E)) {
      *key = {KeyAction::kIgnore, i};
      return true;
    }
    *key = {csiAction(bytes.substr(2, parametersEnd - 2), i > parametersEnd, bytes[i]), i + 1};
    return true;
  }
  if (bytes[1] == 'O') {
    if (bytes.size() < 3) return false;
    *key = {letterAction(bytes[2]), 3};
    return true;
  }
  if (bytes[1] == kEsc) {
    // A doubled escape (Alt with an arrow, on some terminals): the second one starts the sequence.
    *key = {KeyAction::kIgnore, 1};
    return true;
  }
  DecodedChar c = decodeUtf8(bytes.substr(1));
  if (c.truncated) return false;
  *key = {KeyAction::kIgnore, 1 + c.width};
  return true;
}

}  // namespace

bool parseKey(std::string_view bytes, Key* key) {
  if (bytes.empty()) return false;
  unsigned char byte = static_cast<unsigned char>(bytes[0]);
  if (byte == kEsc) return parseEscape(bytes, key);
  if (byte >= 0x80) {
    DecodedChar c = decodeUtf8(bytes);
    if (c.truncated) return false;
    bool c1 = c.code >= 0x80 && c.code < 0xA0;
    *key = {c1 ? KeyAction::kIgnore : KeyAction::kInsert, c.width};
    return true;
  }
  KeyAction action;
  switch (byte) {
    case '\r':
    case '\n':
      action = KeyAction::kEnter;
      break;
    case 0x7F:
    case '\b':
      action = KeyAction::kBackspace;
      break;
    case 0x01:
      action = KeyAction::kHome;
      break;
    case 0x02:
      action = KeyAction::kLeft;
      break;
    case 0x04:
      action = KeyAction::kEndOfFile;
      break;
    case 0x05:
      action = KeyAction::kEnd;
      break;
    case 0x06:
      action = KeyAction::kRight;
      break;
    case 0x0B:
      action = KeyAction::kKillToEnd;
      break;
    case 0x15:
      action = KeyAction::kKillToStart;
      break;
    case 0x17:
      action = KeyAction::kKillWord;
      break;
    default:
      action = byte < 0x20 ? KeyAction::kIgnore : KeyAction::kInsert;
  }
  *key = {action, 1};
  return true;
}

LineEditor::LineEditor(Terminal& terminal) : terminal_(terminal) {}

void LineEditor::discardTypedAhead() {
  keys_.clear();
  keysUsed_ = 0;
  echoedUntil_ = 0;
  kernelEchoed_ = 0;
}

size_t LineEditor::next(size_t at) const {
  return at + decodeUtf8(std::string_view(line_).substr(at)).width;
}

size_t LineEditor::previous(size_t at) const {
  if (!isContinuation(line_[at - 1])) return at - 1;
  // The character ending at `at` is at most four bytes long; bytes that make none are one each.
  for (size_t back = 2; back <= 4 && back <= at; ++back) {
    if (isContinuation(line_[at - back])) continue;
    if (decodeUtf8(std::string_view(line_).substr(at - back)).width == back) return at - back;
    break;
  }
  return at - 1;
}

void LineEditor::advance(Place* place, std::string_view text) const {
  while (!text.empty()) {
    if (text.size() > 1 && text[0] == kEsc && text[1] == '[') {
      // A colour sequence in the prompt takes no room.
      size_t end = 2;
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
      text.remove_prefix(std::min(end + 1, text.size()));
      continue;
    }
    Glyph g = glyphAt(text);
    text.remove_prefix(g.length);
    if (g.columns == 0) continue;
    // A wide character that does not fit at the end of a row goes whole to the next.
    if (place->column + g.columns > width_) {
      ++place->row;
      place->column = 0;
    }
    place->column += g.columns;
    if (place->column >= width_) {
      ++place->row;
      place->column = 0;
    }
  }
}

LineEditor::Place LineEditor::placeOf(std::string_view text, size_t index) const {
  Place place = promptEnd_;
  advance(&place, text.substr(0, index));
  return place;
}

void LineEditor::advanceScreen(std::string_view written) {
  Place before = screenPlace_;
  advance(&screenPlace_, written);
  if (screenPlace_.row != before.row || screenPlace_.column != before.column) {
    pending_ = screenPlace_.column == 0;
  }
}

void LineEditor::moveTo(Place to, std::string* out) {
  Place from = screenPlace_;
  if (from.row == to.row && from.column == to.column) return;
  if (pending_) {
    // At the margin the cursor is still on the row above; a carriage return settles it there.
    out->push_back('\r');
    --from.row;
    from.column = 0;
    pending_ = false;
  }
  if (to.row != from.row) {
    if (to.row < from.row) {
      appendMove(out, from.row - to.row, 'A');
    } else {
      // Line feeds rather than a cursor move: the row may be below the screen's last one yet.
      out->append(static_cast<size_t>(to.row - from.row), '\n');
    }
    out->push_back('\r');
    if (to.column > 0) appendMove(out, to.column, 'C');
  } else if (to.column < from.column) {
    appendMove(out, from.column - to.column, 'D');
  } else if (to.column > from.column) {
    appendMove(out, to.column - from.column, 'C');
  }
  screenPlace_ = to;
}

void LineEditor::refresh() {
  if (hidden_) return;
  std::string out;
  bool extends = line_.compare(0, shown_.size(), shown_) == 0;
  if (extends && screenAt_ == shown_.size() && cursor_ == line_.size()) {
    // Typing at the end of the line: just the characters, as the kernel's echo would write them.
    std::string_view added = std::string_view(line_).substr(shown_.size());
    if (added.empty()) return;
    appendShown(&out, added);
    advanceScreen(added);
  } else {
    size_t common = std::mismatch(shown_.begin(), shown_.end(), line_.begin(), line_.end()).first -
                    shown_.begin();
    size_t start = 0;
    while (start < common) {
      size_t after = next(start);
      if (after > common) break;
      start = after;
    }
    moveTo(placeOf(line_, start), &out);
    std::string_view rest = std::string_view(line_).substr(start);
    appendShown(&out, rest);
    advanceScreen(rest);
    if (!extends) {
      // What was shown beyond the new line goes; at the margin, first onto the next row.
      if (pending_) {
        out.append("\r\n");
        pending_ = false;
      }
      out.append("\x1b[J");
    }
    moveTo(placeOf(line_, cursor_), &out);
  }
  shown_ = line_;
  screenAt_ = cursor_;
  terminal_.echo(out);
}

void LineEditor::echoedByTheTerminal() {
  shown_ = line_;
  screenAt_ = line_.size();
  screenPlace_ = placeOf(line_, line_.size());
  if (!line_.empty()) pending_ = screenPlace_.column == 0;
}

void LineEditor::redrawAll() {
  std::string out = "\r\x1b[J";
  out.append(prompt_);
  terminal_.echo(out);
  shown_.clear();
  screenAt_ = 0;
  screenPlace_ = promptEnd_;
  pending_ = promptEnd_.column == 0 && promptEnd_.row > 0;
  refresh();
}

bool LineEditor::apply(const Key& key, std::string_view bytes) {
  switch (key.action) {
    case KeyAction::kInsert:
      line_.insert(cursor_, bytes);
      cursor_ += bytes.size();
      break;
    case KeyAction::kEnter:
      return true;
    case KeyAction::kEndOfFile:
      if (line_.empty()) {
        ended_ = true;
        return true;
      }
      [[fallthrough]];
    case KeyAction::kDelete:
      if (cursor_ < line_.size()) line_.erase(cursor_, next(cursor_) - cursor_);
      break;
    case KeyAction::kBackspace:
      if (cursor_ > 0) {
        size_t start = previous(cursor_);
        line_.erase(start, cursor_ - start);
        cursor_ = start;
      }
      break;
    case KeyAction::kLeft:
      if (cursor_ > 0) cursor_ = previous(cursor_);
      break;
    case KeyAction::kRight:
      if (cursor_ < line_.size()) cursor_ = next(cursor_);
      break;
    case KeyAction::kHome:
      cursor_ = 0;
      break;
    case KeyAction::kEnd:
      cursor_ = line_.size();
      break;
    case KeyAction::kKillToStart:
      line_.erase(0, cursor_);
      cursor_ = 0;
      break;
    case KeyAction::kKillToEnd:
      line_.erase(cursor_);
      break;
    case KeyAction::kKillWord: {
      const auto blankBefore = [&](size_t at) {
        return isWhiteSpace(decodeUtf8(std::string_view(line_).substr(previous(at))).code);
      };
      size_t start = cursor_;
      while (start > 0 && blankBefore(start)) start = previous(start);
      while (start > 0 && !blankBefore(start)) start = previous(start);
      line_.erase(start, cursor_ - start);
      cursor_ = start;
      break;
    }
    case KeyAction::kUp:
      if (!hidden_ && recalled_ > 0) {
        if (recalled_ == history_.size()) draft_ = line_;
        line_ = history_[--recalled_];
        cursor_ = line_.size();
      }
      break;
    case KeyAction::kDown:
      if (!hidden_ && recalled_ < history_.size()) {
        ++recalled_;
        line_ = recalled_ == history_.size() ? draft_ : history_[recalled_];
        cursor_ = line_.size();
      }
      break;
    case KeyAction::kIgnore:
      break;
  }
  return false;
}

bool LineEditor::readLine(std::string_view prompt, bool hidden, std::string* line) {
  if (gone_) return false;
  std::string error;
  std::unique_ptr<TerminalMode> mode = terminal_.editMode(&error);
  if (!mode) throw InputEnded{error};
  // A stop or a resize before this read changes nothing the read has drawn.
  terminal_.takeEvents();
  kernelEchoed_ = terminal_.waitingInput();
  int columns = terminal_.columns();
  width_ = columns > 0 ? columns : 80;
  prompt_ = terminal_.showsOutput() ? std::string(prompt) : std::string();
  promptEnd_ = Place{};
  advance(&promptEnd_, prompt_);
  hidden_ = hidden;
  ended_ = false;
  line_.clear();
  cursor_ = 0;
  recalled_ = history_.size();
  draft_.clear();
  shown_.clear();
  screenAt_ = 0;
  screenPlace_ = promptEnd_;
  pending_ = promptEnd_.column == 0 && promptEnd_.row > 0;

  for (;;) {
    // Everything already typed is applied before the screen is drawn once: a paste is not
    // redrawn key by key. Runs of text go into the line in one insertion.
    std::string typed;
    bool done = false;
    bool echoedKeys = false;
    while (!done) {
      Key key;
      std::string_view rest = std::string_view(keys_).substr(keysUsed_);
      if (!parseKey(rest, &key)) break;
      if ((keysUsed_ < echoedUntil_) != echoedKeys) {
        apply(Key{KeyAction::kInsert, typed.size()}, typed);
        typed.clear();
        if (echoedKeys) echoedByTheTerminal();
        echoedKeys = !echoedKeys;
      }
      keysUsed_ += key.length;
      if (key.action == KeyAction::kInsert) {
        typed.append(rest.substr(0, key.length));
        continue;
      }
      apply(Key{KeyAction::kInsert, typed.size()}, typed);
      typed.clear();
      done = apply(key, rest.substr(0, key.length));
    }
    apply(Key{KeyAction::kInsert, typed.size()}, typed);
    if (echoedKeys) echoedByTheTerminal();
    if (done) {
      if (ended_) {
        refresh();
        return false;
      }
      cursor_ = line_.size();
      refresh();
      // The terminal has already echoed an Enter typed in line mode.
      if (!echoedKeys) terminal_.echo("\n");
      if (!hidden_ && !line_.empty() && (history_.empty() || history_.back() != line_)) {
        history_.push_back(line_);
        if (history_.size() > kHistoryLimit) history_.erase(history_.begin());
      }
      *line = std::move(line_);
      line_.clear();
      return true;
    }
    refresh();

    if (keysUsed_ == keys_.size()) {
      keys_.clear();
      echoedUntil_ = keysUsed_ = 0;
    } else if (keysUsed_ >= kChunk) {
      keys_.erase(0, keysUsed_);
      echoedUntil_ -= std::min(echoedUntil_, keysUsed_);
      keysUsed_ = 0;
    }
    size_t old = keys_.size();
    keys_.resize(old + kChunk);
    size_t count = 0;
    TerminalRead result = terminal_.read(keys_.data() + old, kChunk, &count, &error);
    keys_.resize(old + (result == TerminalRead::kBytes ? count : 0));
    switch (result) {
      case TerminalRead::kBytes:
        if (kernelEchoed_ > 0) {
          size_t echoed = std::min(count, kernelEchoed_);
          kernelEchoed_ -= echoed;
          echoedUntil_ = old + echoed;
        }
        break;
      case TerminalRead::kNothing:
        gone_ = true;
        return false;
      case TerminalRead::kFailed:
        throw InputEnded{error};
      case TerminalRead::kInterrupted: {
        TerminalEvents events = terminal_.takeEvents();
        if (events.resized) {
          columns = terminal_.columns();
          width_ = columns > 0 ? columns : 80;
          // Terminals reflow a wrapped line to the new width, so the line keeps its places.
          promptEnd_ = Place{};
          advance(&promptEnd_, prompt_);
          screenPlace_ = placeOf(shown_, screenAt_);
          pending_ = false;
        }
        if (events.continued) redrawAll();
        break;
      }
    }
  }
}
