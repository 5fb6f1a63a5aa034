#include "console/line_editor.h"

#include <algorithm>
#include <chrono>
#include <csignal>

#include "console/console.h"
#include "console/secret_buffer.h"
#include "posix/wipe.h"
#include "text/graphemes.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace {

// A paste arrives in reads of this size at most; the keys of one read are applied together and
// drawn with one write.
constexpr size_t kChunk = 64 * 1024;
// Enough answers to recall the whole of any interview.
constexpr size_t kHistoryLimit = 200;
constexpr char kESC = '\x1b';
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// A control string (a terminal's report, a title) longer than this is cut into pieces, each
// swallowed, rather than held until its end comes.
constexpr size_t kControlStringLimit = 4096;
// How long the terminal has to say where its cursor is; a reply later than this is swallowed as
// a sequence.
constexpr auto kCursorReportWait = std::chrono::milliseconds(200);

// The length of the control sequence (ESC [ ... final byte, a colour in a prompt) that `text`
// starts with, to its end or to the end of `text`; 0 when it starts with none.
size_t colourSequenceLength(std::string_view text) {
  if (text.size() < 2 || text[0] != kESC || text[1] != '[') return 0;
  size_t end = 2;
  while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
  return std::min(end + 1, text.size());
}

// One grapheme cluster of the line as the screen shows it: a byte that is not UTF-8 is shown as
// U+FFFD, so that nothing typed can reach the terminal as a control.
struct Glyph {
  std::string_view shown;
  size_t length;
  int columns;
};

Glyph glyphAt(std::string_view text) {
  size_t length = graphemeLength(text);
  std::string_view cluster = text.substr(0, length);
  if (length == 1 && !decodeUTF8(cluster).valid) return {kReplacement, 1, 1};
  return {cluster, length, graphemeColumns(cluster)};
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
  // Ctrl with an arrow: xterm's modifier 5, or the bare 5 of older terminals.
  if ((parameters == "1;5" || parameters == "5") && (final == 'C' || final == 'D')) {
    return final == 'C' ? KeyAction::kWordRight : KeyAction::kWordLeft;
  }
  if (final != '~') return letterAction(final);
  std::string_view number = parameters.substr(0, parameters.find(';'));
  if (number == "1" || number == "7") return KeyAction::kHome;
  if (number == "4" || number == "8") return KeyAction::kEnd;
  if (number == "3") return KeyAction::kDelete;
  return KeyAction::kIgnore;
}

// OSC, DCS, SOS, PM or APC: up to BEL or ST (ESC and a backslash). Any other control ends the
// string early, so a stray Alt key does not take the Enter typed after it.
bool parseControlString(std::string_view bytes, Key* key) {
  size_t end = std::min(bytes.size(), kControlStringLimit);
  for (size_t i = 2; i < end; ++i) {
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\a') {
      *key = {KeyAction::kIgnore, i + 1};
      return true;
    }
    if (byte == kESC) {
      if (i + 1 == bytes.size()) return false;
      *key = {KeyAction::kIgnore, bytes[i + 1] == '\\' ? i + 2 : i};
      return true;
    }
    if (byte < 0x20) {
      *key = {KeyAction::kIgnore, i};
      return true;
    }
  }
  if (bytes.size() < kControlStringLimit) return false;
  *key = {KeyAction::kIgnore, kControlStringLimit};
  return true;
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
  if (bytes[1] == ']' || bytes[1] == 'P' || bytes[1] == 'X' || bytes[1] == '^' || bytes[1] == '_') {
    return parseControlString(bytes, key);
  }
  if (bytes[1] == 'O') {
    if (bytes.size() < 3) return false;
    *key = {letterAction(bytes[2]), 3};
    return true;
  }
  if (bytes[1] == kESC) {
    // A doubled escape (Alt with an arrow, on some terminals): the second one starts the sequence.
    *key = {KeyAction::kIgnore, 1};
    return true;
  }
  if (bytes[1] == 'b' || bytes[1] == 'f') {
    // Alt-B and Alt-F, as Meta sends them.
    *key = {bytes[1] == 'b' ? KeyAction::kWordLeft : KeyAction::kWordRight, 2};
    return true;
  }
  DecodedChar c = decodeUTF8(bytes.substr(1));
  if (c.truncated) return false;
  *key = {KeyAction::kIgnore, 1 + c.width};
  return true;
}

// The terminal's own characters, which may differ from the usual ones (stty erase ^H).
bool terminalKey(unsigned char byte, const TerminalKeys& keys, KeyAction* action) {
  if (byte == 0) return false;
  if (keys.signalsAreKeys) {
    if (byte == keys.interrupt) *action = KeyAction::kInterrupt;
    if (byte == keys.quit) *action = KeyAction::kQuit;
    // No job control stands behind a terminal that is not the controlling one.
    if (byte == keys.suspend) *action = KeyAction::kIgnore;
    if (byte == keys.interrupt || byte == keys.quit || byte == keys.suspend) return true;
  }
  if (byte == keys.erase) *action = KeyAction::kBackspace;
  if (byte == keys.kill) *action = KeyAction::kKillToStart;
  if (byte == keys.wordErase) *action = KeyAction::kKillWord;
  return byte == keys.erase || byte == keys.kill || byte == keys.wordErase;
}

// What an ASCII byte other than ESC and the terminal's own characters does.
KeyAction asciiAction(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n':
      return KeyAction::kEnter;
    case 0x7F:
    case '\b':
      return KeyAction::kBackspace;
    case 0x01:
      return KeyAction::kHome;
    case 0x02:
      return KeyAction::kLeft;
    case 0x04:
      return KeyAction::kEndOfFile;
    case 0x05:
      return KeyAction::kEnd;
    case 0x06:
      return KeyAction::kRight;
    case 0x0B:
      return KeyAction::kKillToEnd;
    case 0x15:
      return KeyAction::kKillToStart;
    case 0x17:
      return KeyAction::kKillWord;
    default:
      return byte < 0x20 ? KeyAction::kIgnore : KeyAction::kInsert;
  }
}

}  // namespace

bool parseKey(std::string_view bytes, Key* key, const TerminalKeys& keys) {
  if (bytes.empty()) return false;
  unsigned char byte = static_cast<unsigned char>(bytes[0]);
  if (byte == kESC) return parseEscape(bytes, key);
  if (KeyAction action; byte < 0x80 && terminalKey(byte, keys, &action)) {
    *key = {action, 1};
    return true;
  }
  if (byte >= 0x80) {
    DecodedChar c = decodeUTF8(bytes);
    if (c.truncated) return false;
    bool c1 = c.code >= 0x80 && c.code < 0xA0;
    *key = {c1 ? KeyAction::kIgnore : KeyAction::kInsert, c.width};
    return true;
  }
  *key = {asciiAction(byte), 1};
  return true;
}

LineEdit::LineEdit() = default;

LineEdit::~LineEdit() {
  posix::wipe(keys_);
  posix::wipe(read_.line);
  posix::wipe(read_.draft);
  posix::wipe(read_.shown);
  for (std::string& answer : history_) posix::wipe(answer);
}

void LineEdit::start(std::string_view prompt, EditKind kind, EditScreen screen) {
  screen_ = std::move(screen);
  posix::wipe(read_.line);
  posix::wipe(read_.draft);
  read_ = Read{.prompt = std::string(prompt),
               .kind = kind,
               .hidden = kind != EditKind::kShown,
               .recalled = history_.size()};
  measure();
  read_.screenPlace = read_.promptEnd;
  read_.pending = read_.promptEnd.column == 0 && read_.promptEnd.row > 0;
  noteLowest();
}

EditStep LineEdit::feed(std::string_view bytes) {
  if (keysUsed_ == keys_.size() || keysUsed_ >= kChunk) {
    dropWiped(keys_, keysUsed_);
    keysUsed_ = 0;
  }
  reserveWiped(keys_, keys_.size() + bytes.size());
  keys_.append(bytes);
  return step(false);
}

EditStep LineEdit::escapeTimedOut() { return step(true); }

EditStep LineEdit::step(bool loneEscape) {
  EditStep result;
  if (read_.state == EditState::kMore) read_.state = applyKeys(loneEscape, &result.signal);
  result.state = read_.state;
  // A signal comes before anything of its run is drawn, as the kernel's would.
  if (result.signal == 0) {
    if (read_.state == EditState::kMore) {
      refresh();
    } else {
      conclude();
    }
  }
  std::string_view rest = std::string_view(keys_).substr(keysUsed_);
  Key key;
  result.escapeHeld = read_.state == EditState::kMore && !rest.empty() && rest[0] == kESC &&
                      !parseKey(rest, &key, screen_.keys);
  result.draw = std::move(draw_);
  draw_.clear();
  return result;
}

bool LineEdit::holdsKey() const {
  Key key;
  return parseKey(std::string_view(keys_).substr(keysUsed_), &key, screen_.keys);
}

EditState LineEdit::applyKeys(bool loneEscape, int* signal) {
  // Everything already typed is applied before the screen is drawn once: a paste is not redrawn
  // key by key. A run of text goes into the line in one insertion.
  size_t run = keysUsed_;
  EditState state = EditState::kMore;
  while (state == EditState::kMore && *signal == 0) {
    std::string_view rest = std::string_view(keys_).substr(keysUsed_);
    Key key;
    if (!parseKey(rest, &key, screen_.keys)) {
      if (rest.empty() || rest[0] != kESC || !loneEscape) break;
      key = {KeyAction::kIgnore, 1};
    }
    loneEscape = false;
    if (key.action != KeyAction::kInsert) {
      insert(std::string_view(keys_).substr(run, keysUsed_ - run));
      if (key.action == KeyAction::kInterrupt || key.action == KeyAction::kQuit) {
        *signal = key.action == KeyAction::kInterrupt ? SIGINT : SIGQUIT;
      } else {
        state = apply(key.action);
      }
      run = keysUsed_ + key.length;
    }
    keysUsed_ += key.length;
  }
  insert(std::string_view(keys_).substr(run, keysUsed_ - run));
  return state;
}

void LineEdit::conclude() {
  if (read_.state == EditState::kEnter) read_.cursor = read_.line.size();
  refresh();
  // Ctrl-D that leaves an answer to its default ends the line on the screen as Enter does, so
  // that what follows is spaced the same. The password's caller ends its line.
  if (read_.kind != EditKind::kPassword) draw_.append("\n");
}

bool LineEdit::finish(std::string* line) {
  if (read_.state != EditState::kEnter) return false;
  if (!read_.hidden && !read_.line.empty() && (history_.empty() || history_.back() != read_.line)) {
    history_.push_back(read_.line);
    if (history_.size() > kHistoryLimit) {
      posix::wipe(history_.front());
      history_.erase(history_.begin());
    }
  }
  *line = std::move(read_.line);
  read_.line.clear();
  read_.state = EditState::kMore;
  return true;
}

EditStep LineEdit::continued(int width, int height) {
  screen_.width = width;
  screen_.height = height;
  measure();
  redrawAll();
  return step(false);
}

EditStep LineEdit::resized(int width, int height) {
  // Where the cursor was, and where it is now if the terminal reflowed the wrapped rows.
  Place before = read_.screenPlace;
  if (read_.pending) before = {before.row - 1, read_.width - 1};
  screen_.width = width;
  screen_.height = height;
  measure();
  Place after = placeOf(read_.shown, read_.screenAt);
  if (read_.hidden || !screen_.movesCursor || !screen_.showsOutput) {
    // Nothing drawn to put right, or nothing the editor may draw over: the new width counts
    // from here on.
    read_.screenPlace = after;
    read_.pending = false;
    return step(false);
  }
  if (after.column == 0 && after.row > 0 && read_.screenAt == read_.shown.size()) {
    after = {after.row - 1, read_.width - 1};
  }
  // The report tells a terminal that kept its rows (the cursor stayed where it was) from one
  // that reflowed them (the cursor moved with its character); when it cannot, or nothing
  // answers, the screen is drawn afresh from its top.
  int row = 0, column = 0;
  bool known = false;
  int top = 0;
  if (cursorReport(&row, &column)) {
    bool reflowed = column == after.column;
    bool kept = column == before.column || column == std::min(before.column, read_.width - 1);
    if (reflowed && (!kept || after.row == before.row)) {
      known = true;
      top = row - after.row;
    } else if (kept && !reflowed) {
      known = true;
      top = row - before.row;
    }
  }
  redraw(known, top);
  return step(false);
}

void LineEdit::insert(std::string_view text) {
  reserveWiped(read_.line, read_.line.size() + text.size());
  read_.line.insert(read_.cursor, text);
  read_.cursor += text.size();
}

EditState LineEdit::apply(KeyAction action) {
  if (!allowed(action)) return EditState::kMore;
  if (action == KeyAction::kEnter) return EditState::kEnter;
  if (action == KeyAction::kEndOfFile && read_.line.empty()) return EditState::kEndOfFile;
  if (action == KeyAction::kUp || action == KeyAction::kDown) {
    recall(action);
  } else {
    edit(action);
  }
  return EditState::kMore;
}

bool LineEdit::allowed(KeyAction action) const {
  if (read_.kind == EditKind::kPassword) {
    // Nothing shows where a cursor would be: the password is only ever added to and erased from
    // its end. The end-of-file key does not end it.
    return action == KeyAction::kEnter || action == KeyAction::kBackspace ||
           action == KeyAction::kKillToStart || action == KeyAction::kKillWord;
  }
  // Without cursor codes only the end of the line can change on the screen.
  return screen_.movesCursor || action == KeyAction::kEnter || action == KeyAction::kBackspace ||
         action == KeyAction::kKillToStart ||
         (action == KeyAction::kEndOfFile && read_.line.empty());
}

void LineEdit::edit(KeyAction action) {
  std::string& line = read_.line;
  size_t& cursor = read_.cursor;
  switch (action) {
    case KeyAction::kEndOfFile:
    case KeyAction::kDelete:
      if (cursor < line.size()) line.erase(cursor, next(cursor) - cursor);
      break;
    case KeyAction::kBackspace:
      if (cursor > 0) {
        size_t start = previous(cursor);
        line.erase(start, cursor - start);
        cursor = start;
      }
      break;
    case KeyAction::kLeft:
      if (cursor > 0) cursor = previous(cursor);
      break;
    case KeyAction::kRight:
      if (cursor < line.size()) cursor = next(cursor);
      break;
    case KeyAction::kHome:
      cursor = 0;
      break;
    case KeyAction::kEnd:
      cursor = line.size();
      break;
    case KeyAction::kKillToStart:
      line.erase(0, cursor);
      cursor = 0;
      break;
    case KeyAction::kKillToEnd:
      line.erase(cursor);
      break;
    case KeyAction::kKillWord: {
      size_t start = wordStart(cursor);
      line.erase(start, cursor - start);
      cursor = start;
      break;
    }
    case KeyAction::kWordLeft:
      cursor = wordStart(cursor);
      break;
    case KeyAction::kWordRight:
      cursor = wordEnd(cursor);
      break;
    default:
      break;
  }
}

void LineEdit::recall(KeyAction action) {
  if (read_.hidden) return;
  std::string& line = read_.line;
  if (action == KeyAction::kUp && read_.recalled > 0) {
    if (read_.recalled == history_.size()) read_.draft = line;
    line = history_[--read_.recalled];
  } else if (action == KeyAction::kDown && read_.recalled < history_.size()) {
    ++read_.recalled;
    line = read_.recalled == history_.size() ? read_.draft : history_[read_.recalled];
  } else {
    return;
  }
  read_.cursor = line.size();
}

size_t LineEdit::next(size_t at) const {
  return at + graphemeLength(std::string_view(read_.line).substr(at));
}

size_t LineEdit::previous(size_t at) const { return previousGrapheme(read_.line, at); }

size_t LineEdit::wordStart(size_t at) const {
  const std::string& line = read_.line;
  const auto blankBefore = [&](size_t place) {
    return isWhiteSpace(decodeUTF8(std::string_view(line).substr(previous(place))).code);
  };
  while (at > 0 && blankBefore(at)) at = previous(at);
  while (at > 0 && !blankBefore(at)) at = previous(at);
  return at;
}

size_t LineEdit::wordEnd(size_t at) const {
  const std::string& line = read_.line;
  const auto blankAt = [&](size_t place) {
    return isWhiteSpace(decodeUTF8(std::string_view(line).substr(place)).code);
  };
  while (at < line.size() && blankAt(at)) at = next(at);
  while (at < line.size() && !blankAt(at)) at = next(at);
  return at;
}

void LineEdit::measure() {
  read_.width = screen_.width > 0 ? screen_.width : 80;
  read_.height = screen_.height > 0 ? screen_.height : 24;
  read_.promptEnd = Place{.column = std::min(read_.startColumn, read_.width - 1)};
  advance(&read_.promptEnd, read_.prompt);
}

void LineEdit::advance(Place* place, std::string_view text) const {
  const int width = read_.width;
  while (!text.empty()) {
    // A colour sequence in the prompt takes no room.
    if (size_t length = colourSequenceLength(text); length > 0) {
      text.remove_prefix(length);
      continue;
    }
    Glyph g = glyphAt(text);
    text.remove_prefix(g.length);
    if (g.columns == 0) continue;
    // A wide character that does not fit at the end of a row goes whole to the next.
    if (place->column + g.columns > width) {
      ++place->row;
      place->column = 0;
    }
    place->column += g.columns;
    if (place->column >= width) {
      ++place->row;
      place->column = 0;
    }
  }
}

LineEdit::Place LineEdit::placeOf(std::string_view text, size_t index) const {
  Place place = read_.promptEnd;
  advance(&place, text.substr(0, index));
  return place;
}

void LineEdit::advanceScreen(std::string_view written) {
  Place before = read_.screenPlace;
  advance(&read_.screenPlace, written);
  if (read_.screenPlace.row != before.row || read_.screenPlace.column != before.column) {
    read_.pending = read_.screenPlace.column == 0;
  }
  noteLowest();
}

void LineEdit::noteLowest() {
  int row = read_.screenPlace.row - (read_.pending ? 1 : 0);
  read_.lowest = std::max(read_.lowest, row);
}

int LineEdit::firstVisibleRow() const {
  // The lowest row reached is at most the screen's last; with the prompt's row known, nothing
  // above it was ever drawn off the screen.
  int first = read_.lowest - read_.height + 1;
  return read_.topKnown ? std::max(first, -read_.top) : first;
}

void LineEdit::moveTo(Place to, std::string* out) {
  Place from = read_.screenPlace;
  if (from.row == to.row && from.column == to.column) return;
  if (read_.pending) {
    // At the margin the cursor is still on the row above; a carriage return settles it there.
    out->push_back('\r');
    --from.row;
    from.column = 0;
    read_.pending = false;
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
  read_.screenPlace = to;
  noteLowest();
}

void LineEdit::refresh() {
  if (read_.hidden) return;
  if (!screen_.movesCursor) return refreshWithoutCursorCodes();
  const std::string& line = read_.line;
  std::string& shown = read_.shown;
  bool extends = line.compare(0, shown.size(), shown) == 0;
  if (!extends || read_.screenAt != shown.size() || read_.cursor != line.size()) {
    return refreshChange();
  }
  // Typing at the end of the line: just the characters, as the kernel's echo would write them.
  std::string_view added = std::string_view(line).substr(shown.size());
  if (added.empty()) return;
  appendShown(&draw_, added);
  // What is added may complete the cluster shown last (a mark, a joined emoji, the second half
  // of a flag): the place is taken from the whole line.
  Place before = read_.screenPlace;
  read_.screenPlace = placeOf(line, line.size());
  if (read_.screenPlace.row != before.row || read_.screenPlace.column != before.column) {
    read_.pending = read_.screenPlace.column == 0;
  }
  noteLowest();
  shown = line;
  read_.screenAt = read_.cursor;
}

void LineEdit::refreshChange() {
  if (!read_.located && !screen_.showsOutput) locate();
  const std::string& line = read_.line;
  std::string& shown = read_.shown;
  std::string out;
  size_t common =
      std::mismatch(shown.begin(), shown.end(), line.begin(), line.end()).first - shown.begin();
  // Redrawn from the start of the cluster the change falls in: a mark added to a letter changes
  // how the letter is drawn.
  size_t start = 0;
  while (start < common) {
    size_t after = next(start);
    if (after > common) break;
    start = after;
  }
  Place from = placeOf(line, start);
  Place to = placeOf(line, read_.cursor);
  bool reachable = !screen_.showsOutput || to.row >= firstVisibleRow();
  if (line == shown && reachable) {
    // Only the cursor moves.
    moveTo(to, &out);
    read_.screenAt = read_.cursor;
    draw_.append(out);
    return;
  }
  // A change above the rows still on the screen cannot be reached by moving the cursor up: the
  // whole is drawn afresh. (Where the prompt is not the editor's, nothing it drew is.)
  int deepest = std::max(read_.lowest, placeOf(line, line.size()).row);
  int firstVisible = std::max(firstVisibleRow(), deepest - read_.height + 1);
  if (screen_.showsOutput && std::min(from.row, to.row) < firstVisible) return redraw(false, 0);
  moveTo(from, &out);
  std::string_view rest = std::string_view(line).substr(start);
  appendShown(&out, rest);
  advanceScreen(rest);
  if (line.compare(0, shown.size(), shown) != 0) {
    // What was shown beyond the new line goes; at the margin, first onto the next row.
    if (read_.pending) {
      out.append("\r\n");
      read_.pending = false;
    }
    out.append("\x1b[J");
  }
  moveTo(to, &out);
  shown = line;
  read_.screenAt = read_.cursor;
  draw_.append(out);
}

void LineEdit::redraw(bool topKnown, int top) {
  const std::string& line = read_.line;
  Place end = placeOf(line, line.size());
  Place cursor = placeOf(line, read_.cursor);
  int lastRow = end.row - (end.column == 0 && end.row > 0 ? 1 : 0);
  std::string out;
  // The rows drawn: all of them below `top`, or a screenful ending at the cursor's row.
  int first = 0;
  int last = lastRow;
  if (topKnown && top >= 0 && lastRow < read_.height) {
    out.append("\x1b[").append(std::to_string(top + 1)).append(";1H");
  } else {
    out.append("\x1b[H");
    if (lastRow >= read_.height) {
      last = std::max(cursor.row, read_.height - 1);
      first = last - read_.height + 1;
    }
    top = -first;
  }
  out.append("\x1b[J");
  Rows rows{.first = first,
            .last = last,
            .place = {.column = std::min(read_.startColumn, read_.width - 1)},
            .out = std::move(out)};
  size_t shownBytes = 0;
  if (drawRows(read_.prompt, &rows, nullptr)) drawRows(line, &rows, &shownBytes);
  out = std::move(rows.out);
  read_.shown = line.substr(0, shownBytes);
  read_.screenAt = shownBytes;
  read_.screenPlace = placeOf(read_.shown, shownBytes);
  if (read_.screenPlace.row < first) read_.screenPlace = {first, 0};
  read_.pending = read_.screenPlace.column == 0 && read_.screenPlace.row > first;
  read_.topKnown = true;
  read_.top = top;
  read_.lowest = first;
  noteLowest();
  moveTo(cursor, &out);
  read_.screenAt = read_.cursor;
  draw_.append(out);
}

void LineEdit::refreshWithoutCursorCodes() {
  // Only the end of the line changes here (the editing keys that would move the cursor are
  // ignored): erase back to the cluster where the line and the screen part, then write the rest.
  const std::string& line = read_.line;
  std::string& shown = read_.shown;
  size_t common =
      std::mismatch(shown.begin(), shown.end(), line.begin(), line.end()).first - shown.begin();
  size_t keep = 0;
  while (keep < common && keep + graphemeLength(std::string_view(shown).substr(keep)) <= common) {
    keep += graphemeLength(std::string_view(shown).substr(keep));
  }
  std::string out;
  for (std::string_view gone = std::string_view(shown).substr(keep); !gone.empty();) {
    Glyph g = glyphAt(gone);
    for (int i = 0; i < g.columns; ++i) out.append("\b \b");
    gone.remove_prefix(g.length);
  }
  appendShown(&out, std::string_view(line).substr(keep));
  shown = line;
  read_.screenAt = read_.cursor;
  draw_.append(out);
}

bool LineEdit::cursorReport(int* row, int* column) {
  if (!screen_.cursorQuery) return false;
  std::string before = std::move(draw_);
  draw_.clear();
  return screen_.cursorQuery(before, row, column);
}

void LineEdit::locate() {
  read_.located = true;
  int row = 0, column = 0;
  if (!cursorReport(&row, &column)) return;
  // The answer's start is the column from which the text shown so far ends where the cursor is.
  for (int start = 0; start < read_.width; ++start) {
    Place place{.column = start};
    advance(&place, read_.shown);
    bool atMargin = place.column == 0 && place.row > 0 && column == read_.width - 1;
    if (place.column == column || atMargin) {
      read_.startColumn = start;
      measure();
      read_.screenPlace = placeOf(read_.shown, read_.screenAt);
      read_.pending = atMargin;
      break;
    }
  }
}

bool LineEdit::drawRows(std::string_view text, Rows* rows, size_t* drawn) const {
  // Glyph by glyph, as advance() places them; colour sequences always.
  size_t offset = 0;
  while (offset < text.size()) {
    std::string_view rest = text.substr(offset);
    if (size_t length = colourSequenceLength(rest); length > 0) {
      rows->out.append(rest.substr(0, length));
      offset += length;
      continue;
    }
    Glyph g = glyphAt(rest);
    Place at = rows->place;
    if (g.columns > 0 && at.column + g.columns > read_.width) at = {at.row + 1, 0};
    if (at.row > rows->last) return false;
    if (at.row >= rows->first) {
      if (!rows->placed && at.column > 0) appendMove(&rows->out, at.column, 'C');
      rows->placed = true;
      rows->out.append(g.shown);
      if (drawn != nullptr) *drawn = offset + g.length;
    }
    advance(&rows->place, rest.substr(0, g.length));
    offset += g.length;
  }
  return true;
}

void LineEdit::redrawAll() {
  std::string out = screen_.movesCursor ? "\r\x1b[J" : "\r";
  out.append(read_.prompt);
  draw_.append(out);
  read_.shown.clear();
  read_.screenAt = 0;
  read_.screenPlace = read_.promptEnd;
  read_.pending = read_.promptEnd.column == 0 && read_.promptEnd.row > 0;
  // Drawn from the cursor's row down: nothing above it is known to be on the screen.
  read_.topKnown = false;
  read_.lowest = read_.screenPlace.row - (read_.pending ? 1 : 0);
  refresh();
}

LineEditor::LineEditor(Terminal& terminal) : terminal_(terminal) {}

bool LineEditor::readLine(std::string_view prompt, bool hidden, std::string* line) {
  return read(prompt, hidden ? EditKind::kHidden : EditKind::kShown, line);
}

bool LineEditor::readPassword(std::string_view prompt, std::string* password) {
  return read(prompt, EditKind::kPassword, password);
}

EditScreen LineEditor::screen() {
  return {.width = terminal_.columns(),
          .height = terminal_.rows(),
          .movesCursor = terminal_.movesCursor(),
          .showsOutput = terminal_.showsOutput(),
          .keys = terminal_.keys(),
          .cursorQuery = [this](std::string_view before, int* row, int* column) {
            return cursorReport(before, row, column);
          }};
}

bool LineEditor::read(std::string_view prompt, EditKind kind, std::string* line) {
  if (gone_) return false;
  // A stop or a resize before this read changes nothing the read has drawn.
  terminal_.takeEvents();
  edit_.start(terminal_.showsOutput() ? prompt : std::string_view(), kind, screen());
  terminal_.pace(kind != EditKind::kShown);
  terminal_.lineOpen(true);
  // Keys typed beyond the last answer's Enter come first.
  EditStep step = edit_.feed({});
  for (;;) {
    terminal_.echo(step.draw);
    if (step.signal != 0) {
      // Does not come back unless the signal is ignored.
      terminal_.signalKey(step.signal);
      step = edit_.feed({});
    } else if (step.state != EditState::kMore) {
      break;
    } else if (!typed_.empty()) {
      // The wait for a cursor report read keys typed meanwhile.
      step = feedTyped();
    } else if (step.escapeHeld && !terminal_.inputWithin(kLoneEscapeMilliseconds)) {
      step = edit_.escapeTimedOut();
    } else if (!readStep(&step)) {
      terminal_.lineOpen(false);
      terminal_.pace(false);
      return false;
    }
  }
  terminal_.lineOpen(false);
  terminal_.pace(false);
  return edit_.finish(line);
}

bool LineEditor::readStep(EditStep* step) {
  TerminalReadOutcome outcome;
  if (deferred_) {
    outcome = std::move(*deferred_);
    deferred_.reset();
  } else {
    outcome = readKeys();
  }
  switch (outcome.result) {
    case TerminalRead::kBytes:
      *step = feedTyped();
      return true;
    case TerminalRead::kNothing:
      gone_ = true;
      return false;
    case TerminalRead::kFailed:
      throw InputEnded{outcome.error};
    case TerminalRead::kInterrupted:
      break;
  }
  TerminalEvents events = terminal_.takeEvents();
  if (events.continued) {
    *step = edit_.continued(terminal_.columns(), terminal_.rows());
  } else if (events.resized) {
    *step = edit_.resized(terminal_.columns(), terminal_.rows());
  } else {
    *step = edit_.feed({});
  }
  return true;
}

EditStep LineEditor::feedTyped() {
  // The feed may ask for a cursor report, whose wait reads more keys into typed_.
  std::string fed = std::move(typed_);
  typed_.clear();
  EditStep step = edit_.feed(fed);
  // A cursor report taken out of the keys left a copy of their tail beyond their end.
  posix::wipe(fed.data(), fed.capacity());
  posix::wipe(fed);
  return step;
}

TerminalReadOutcome LineEditor::readKeys() {
  // Room for a whole read before it comes, so the keys of a secret are never copied and left.
  size_t old = typed_.size();
  reserveWiped(typed_, old + kChunk);
  typed_.resize(old + kChunk);
  TerminalReadOutcome outcome = terminal_.read(typed_.data() + old, kChunk);
  typed_.resize(old + (outcome.result == TerminalRead::kBytes ? outcome.count : 0));
  return outcome;
}

bool LineEditor::cursorReport(std::string_view before, int* row, int* column) {
  terminal_.echo(std::string(before) + "\x1b[6n");
  const auto deadline = std::chrono::steady_clock::now() + kCursorReportWait;
  for (;;) {
    // The report: ESC [ row ; column R, after whatever was typed before it.
    for (size_t at = typed_.find(kESC); at != std::string::npos; at = typed_.find(kESC, at + 1)) {
      size_t semicolon = typed_.find_first_not_of("0123456789", at + 2);
      if (typed_.compare(at, 2, "\x1b[") != 0 || semicolon == at + 2 ||
          semicolon == std::string::npos || typed_[semicolon] != ';') {
        continue;
      }
      size_t end = typed_.find_first_not_of("0123456789", semicolon + 1);
      if (end == semicolon + 1 || end == std::string::npos || typed_[end] != 'R') continue;
      *row = std::atoi(typed_.c_str() + at + 2) - 1;
      *column = std::atoi(typed_.c_str() + semicolon + 1) - 1;
      typed_.erase(at, end + 1 - at);
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !terminal_.inputWithin(static_cast<int>(left.count()))) return false;
    TerminalReadOutcome outcome = readKeys();
    if (outcome.result != TerminalRead::kBytes) {
      deferred_ = std::move(outcome);
      return false;
    }
  }
}
