#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "console/console.h"
#include "console/testing/fake_terminal.h"
#include "text/graphemes.h"
#include "text/utf8.h"

namespace {

// Just enough of a terminal's screen to see what the editor's output shows: printable text one
// grapheme cluster to a cell (a mark written on its own joins the cell written last), CR, LF as
// CR LF (the terminal's output processing), BS, the cursor moves CSI n A/B/C/D and CSI r;c H,
// CSI J, and the cursor report request CSI 6 n, which draws nothing. The cursor waits at the right
// margin until the next character, as terminals do. Without a height rows are added below as
// needed and there is no bottom; with one, the screen scrolls and shows only its last rows, as a
// terminal that does not reflow.
class Screen {
 public:
  explicit Screen(int width, int height = 0) : width_(width), height_(height), rows_(1) {}

  void feed(std::string_view bytes) {
    while (!bytes.empty()) {
      if (bytes.substr(0, 2) == "\x1b[") {
        size_t end = bytes.find_first_of("ABCDHJn", 2);
        std::string parameters(bytes.substr(2, end - 2));
        int n = end > 2 ? std::stoi(parameters) : 1;
        if (bytes[end] == 'H') {
          size_t semicolon = parameters.find(';');
          int column =
              semicolon == std::string::npos ? 1 : std::stoi(parameters.substr(semicolon + 1));
          row_ = top_ + n - 1;
          column_ = column - 1;
          pending_ = false;
          lastCell_ = nullptr;
          if (row_ >= static_cast<int>(rows_.size())) rows_.resize(row_ + 1);
        } else {
          command(bytes[end], n);
        }
        bytes.remove_prefix(end + 1);
        continue;
      }
      char control = bytes[0];
      if (control == '\r') {
        column_ = 0;
        pending_ = false;
      } else if (control == '\n') {
        down();
        column_ = 0;
      } else if (control == '\b') {
        if (column_ > 0) --column_;
        pending_ = false;
      } else {
        size_t text = std::min(bytes.find_first_of("\r\n\b\x1b"), bytes.size());
        for (std::string_view run = bytes.substr(0, text); !run.empty();) {
          std::string_view cluster = run.substr(0, graphemeLength(run));
          run.remove_prefix(cluster.size());
          std::string joined = lastCell_ != nullptr ? *lastCell_ + std::string(cluster) : "";
          if (lastCell_ != nullptr && graphemeLength(joined) == joined.size()) {
            // The rest of the cluster written last: the terminal draws them as one.
            int grown = graphemeColumns(joined) - graphemeColumns(*lastCell_);
            *lastCell_ = joined;
            for (int i = 0; i < grown; ++i) put("\t", 1, false);
          } else {
            put(cluster, graphemeColumns(cluster));
          }
        }
        bytes.remove_prefix(text);
        continue;
      }
      bytes.remove_prefix(1);
    }
  }

  // Puts the cursor where `other` has it.
  void placeCursorAs(const Screen& other) {
    row_ = other.row_;
    column_ = other.column_;
    pending_ = other.pending_;
  }

  // The rows without trailing blanks, with the cursor shown as '|' (at the start of the next row
  // when it waits at the margin).
  std::string picture() const {
    int row = row_, column = column_;
    if (pending_) {
      ++row;
      column = 0;
    }
    std::string out;
    for (int r = top_; r < std::max<int>(rows_.size(), row + 1); ++r) {
      std::vector<std::string> cells =
          r < static_cast<int>(rows_.size()) ? rows_[r] : std::vector<std::string>();
      if (r == row) {
        cells.resize(std::max<size_t>(cells.size(), column + 1));
        cells[column] = "|" + cells[column];
      }
      std::string line;
      for (const std::string& cell : cells) line += cell.empty() ? " " : cell == "\t" ? "" : cell;
      line.erase(line.find_last_not_of(' ') + 1);
      out += line + "\n";
    }
    while (out.size() > 1 && out.substr(out.size() - 2) == "\n\n") out.pop_back();
    return out;
  }

  // A narrower window on a terminal that does not reflow: what stood beyond the new width goes,
  // and the cursor stays where it was.
  void narrow(int width) {
    for (auto& row : rows_) {
      if (static_cast<int>(row.size()) > width) row.resize(width);
    }
    width_ = width;
    lastCell_ = nullptr;
  }

  // The cursor's row, counted from the screen's first row.
  int rowOnScreen() const { return row_ - top_; }
  int column() const { return column_; }

 private:
  void down() {
    ++row_;
    pending_ = false;
    if (row_ >= static_cast<int>(rows_.size())) {
      rows_.resize(row_ + 1);
      lastCell_ = nullptr;
    }
    if (height_ > 0 && row_ >= top_ + height_) ++top_;
  }
  void put(std::string_view glyph, int columns, bool newCell = true) {
    if (pending_ || column_ + columns > width_) {
      down();
      column_ = 0;
    }
    std::vector<std::string>& row = rows_[row_];
    row.resize(std::max<size_t>(row.size(), column_ + columns));
    row[column_] = glyph;
    if (newCell) lastCell_ = &row[column_];
    // The second column of a wide character: drawn by the first.
    if (columns == 2) row[column_ + 1] = "\t";
    column_ += columns;
    if (column_ == width_) {
      column_ = width_ - 1;
      pending_ = true;
    }
  }
  void command(char final, int n) {
    pending_ = false;
    switch (final) {
      case 'A':
        row_ = std::max(top_, row_ - n);
        break;
      case 'B':
        row_ = std::min<int>(rows_.size() - 1, row_ + n);
        break;
      case 'C':
        column_ = std::min(width_ - 1, column_ + n);
        break;
      case 'D':
        column_ = std::max(0, column_ - n);
        break;
      case 'J':
        if (column_ < static_cast<int>(rows_[row_].size())) rows_[row_].resize(column_);
        rows_.resize(row_ + 1);
        break;
    }
    lastCell_ = nullptr;
  }

  int width_;
  int height_;
  // The row shown first: rows above it have scrolled off.
  int top_ = 0;
  std::vector<std::vector<std::string>> rows_;
  int row_ = 0, column_ = 0;
  bool pending_ = false;
  // The cell written last, which a mark written on its own joins; none once the rows change.
  std::string* lastCell_ = nullptr;
};

// `keys` one byte per read, as a slow typist would send them.
std::vector<FakeRead> byteByByte(std::string_view keys) {
  std::vector<FakeRead> reads;
  for (char key : keys) reads.emplace_back(std::string(1, key));
  return reads;
}

// What the screen should show: the prompt and the line, wrapped, with the cursor at '|'.
std::string expectedPicture(int width, std::string_view prompt, std::string_view withCursor) {
  size_t at = withCursor.find('|');
  std::string before = std::string(prompt).append(withCursor.substr(0, at));
  Screen whole(width), cursor(width);
  whole.feed(before + std::string(withCursor.substr(at + 1)));
  cursor.feed(before);
  whole.placeCursorAs(cursor);
  return whole.picture();
}

// What an answer's keys did: everything drawn, how the answer stood, and the answer at Enter.
struct Edited {
  std::string drawn;
  EditState state = EditState::kMore;
  std::string line;
};

// Feeds `keys` to an answer after `prompt`, in one feed or a byte at a time, as a fast or a slow
// typist's reads would bring them; an Esc still held at the end is then taken as a key of its own.
Edited editKeys(std::string_view prompt, std::string_view keys, bool slow, int width = 80) {
  LineEdit edit;
  edit.start(prompt, EditKind::kShown, {.width = width});
  Edited result;
  EditStep step;
  const auto take = [&](EditStep next) {
    result.drawn += next.draw;
    result.state = next.state;
    step = std::move(next);
  };
  if (slow) {
    for (size_t i = 0; i < keys.size() && result.state == EditState::kMore; ++i) {
      take(edit.feed(keys.substr(i, 1)));
    }
  } else {
    take(edit.feed(keys));
  }
  if (step.escapeHeld) take(edit.escapeTimedOut());
  edit.finish(&result.line);
  return result;
}

struct EditCase {
  const char* name;
  std::string keys;
  // The line the keys leave, with '|' where the cursor is.
  std::string result;
};

const EditCase kEditCases[] = {
    {"typing", "hello", "hello|"},
    {"DEL", "abc\x7f", "ab|"},
    {"BS", "abc\b\b", "a|"},
    {"Backspace at the start",
     "\x7f\x7f"
     "a",
     "a|"},
    {"Left and insert", "ac\x1b[Db", "ab|c"},
    {"Left, SS3", "ac\x1bODb", "ab|c"},
    {"Ctrl-B and Ctrl-F",
     "ac\x02"
     "b\x06"
     "d",
     "abcd|"},
    {"Right past the end", "ab\x1b[C\x1b[C", "ab|"},
    {"Home CSI H", "bc\x1b[Ha", "a|bc"},
    {"Home SS3 H", "bc\x1bOHa", "a|bc"},
    {"Home CSI 1~", "bc\x1b[1~a", "a|bc"},
    {"Home CSI 7~", "bc\x1b[7~a", "a|bc"},
    {"Home Ctrl-A",
     "bc\x01"
     "a",
     "a|bc"},
    {"End CSI F",
     "bc\x01"
     "a\x1b[F!",
     "abc!|"},
    {"End SS3 F",
     "bc\x01"
     "a\x1bOF!",
     "abc!|"},
    {"End CSI 4~",
     "bc\x01"
     "a\x1b[4~!",
     "abc!|"},
    {"End CSI 8~",
     "bc\x01"
     "a\x1b[8~!",
     "abc!|"},
    {"End Ctrl-E",
     "bc\x01"
     "a\x05!",
     "abc!|"},
    {"Delete", "abxc\x1b[D\x1b[D\x1b[3~", "ab|c"},
    {"Delete at the end", "ab\x1b[3~", "ab|"},
    {"Ctrl-D deletes on a non-empty line", "abxc\x02\x02\x04", "ab|c"},
    {"Ctrl-U", "abcd\x02\x02\x15", "|cd"},
    {"Ctrl-K", "abcd\x02\x02\x0b", "ab|"},
    {"Ctrl-W", "one two  \x17three", "one three|"},
    {"Ctrl-W twice", "one two\x17\x17", "|"},
    {"Ctrl-W in the middle", "one two\x02\x02\x17", "one |wo"},
    {"UTF-8 erased whole", "caf\xc3\xa9\x7f", "caf|"},
    {"wide characters", "\xe6\xbc\xa2\xe5\xad\x97\x1b[D\x7f", "|\xe5\xad\x97"},
    {"four-byte character", "a\xf0\x9f\x98\x80\x1b[Db", "ab|\xf0\x9f\x98\x80"},
    {"Ctrl-Right moves a word", "ab cd\x01\x1b[1;5C", "ab| cd"},
    {"Ctrl-Left and Ctrl-Right by Ctrl-W's words",
     "one two  three\x1b[1;5D\x1b[1;5D\x1b[5D!\x1b[5C?", "!one?| two  three"},
    {"Alt-B and Alt-F",
     "one two  three\x1b"
     "b\x1b"
     "b\x1b"
     "f.",
     "one two.|  three"},
    {"Alt-F over clusters",
     "x cafe\xcc\x81 y\x01\x1b"
     "f\x1b"
     "f!",
     "x cafe\xcc\x81!| y"},
    {"F1", "a\x1bOPb", "ab|"},
    {"F5", "a\x1b[15~b", "ab|"},
    {"Insert", "a\x1b[2~b", "ab|"},
    {"Page Up", "a\x1b[5~b", "ab|"},
    {"modified F1", "a\x1b[1;5Pb", "ab|"},
    {"private CSI", "a\x1b[?25hb", "ab|"},
    {"CSI with an intermediate", "a\x1b[2 qb", "ab|"},
    {"Alt and a letter", "a\x1bxb", "ab|"},
    {"Alt and a UTF-8 letter",
     "a\x1b\xc3\xa9"
     "b",
     "ab|"},
    {"two escapes and an arrow", "ab\x1b\x1b[Dc", "ac|b"},
    {"control bytes",
     std::string("a\0\x07\t\x0e\x1f\x1a"
                 "b",
                 8),
     "ab|"},
    {"C1 control",
     "a\xc2\x9b"
     "b",
     "ab|"},
    {"a byte that is not UTF-8 is kept",
     "a\xff"
     "b",
     "a\xff"
     "b|"},
    {"bytes that are not UTF-8 are erased one at a time",
     "a\xe6\xbc\xff\x7f\x7f"
     "b",
     "a\xe6"
     "b|"},
    // Grapheme clusters: what the eye takes for one character moves and goes as one.
    {"a combining acute erased with its letter", "cafe\xcc\x81\x7f", "caf|"},
    {"a family joined by ZWJ erased whole",
     "k\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7x\x7f\x7f", "k|"},
    {"Delete takes a tilde with its letter", "n\xcc\x83o\x1b[D\x1b[D\x1b[3~", "|o"},
    {"a flag is not split", "v\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5w\x1b[D\x1b[Da",
     "va|\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5w"},
    {"a mark typed after a move joins the letter before the cursor", "ab\x1b[D\xcc\x81",
     "a\xcc\x81|b"},
    {"Hangul jamo make one syllable",
     "\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab\xe1\x84\x80\xe1\x85\xb3\x7f\x1b[D!",
     "!|\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab"},
    {"a Devanagari vowel sign stays with its consonant",
     "\xe0\xa4\xa8\xe0\xa4\xbf\xe0\xa4\x95\xe0\xa4\xbf\x1b[D\x7f", "|\xe0\xa4\x95\xe0\xa4\xbf"},
    {"a skin-tone modifier goes with its emoji",
     "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd\xf0\x9f\x91\x8b\xf0\x9f\x8f\xbf\x1b[Dx\x1b[C\x7f",
     "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbdx|"},
    {"Ctrl-W over clusters", "one cafe\xcc\x81\x17", "one |"},
    // Control strings and a lone Esc leave nothing behind.
    {"OSC ended by BEL",
     "a\x1b]0;title\x07"
     "b",
     "ab|"},
    {"OSC ended by ST", "a\x1b]0;title\x1b\\b", "ab|"},
    {"DCS", "a\x1bPq\x1b\\b", "ab|"},
    {"SOS, PM and APC",
     "a\x1bXs\x07\x1b^p\x1b\\\x1b_a\x07"
     "b",
     "ab|"},
    {"a control string ended by a control key, which then acts", "ab\x1bPq\x15", "|"},
};

TEST(LineEdit, EditingKeys) {
  for (const EditCase& c : kEditCases) {
    std::string expected = c.result;
    expected.erase(expected.find('|'), 1);
    for (bool slow : {false, true}) {
      Edited edited = editKeys("> ", c.keys + "\r", slow);
      ASSERT_EQ(edited.state, EditState::kEnter) << c.name;
      EXPECT_EQ(edited.line, expected) << c.name << (slow ? ", a byte at a time" : "");
    }
  }
}

TEST(LineEdit, EditingKeysOnTheScreen) {
  for (const EditCase& c : kEditCases) {
    // An invalid byte is drawn as U+FFFD.
    std::string result;
    for (std::string_view rest = c.result; !rest.empty();) {
      DecodedChar d = decodeUTF8(rest);
      result.append(d.valid ? rest.substr(0, d.width) : "\xef\xbf\xbd");
      rest.remove_prefix(d.width);
    }
    for (bool slow : {false, true}) {
      Edited edited = editKeys("> ", c.keys, slow);
      EXPECT_EQ(edited.state, EditState::kMore) << c.name;
      Screen screen(80);
      screen.feed("> " + edited.drawn);
      EXPECT_EQ(screen.picture(), expectedPicture(80, "> ", result))
          << c.name << (slow ? ", a byte at a time: " : ": ")
          << testing::PrintToString(edited.drawn);
    }
  }
}

TEST(LineEdit, AStepStopsAtASignalKeyBeforeDrawingItsRun) {
  LineEdit edit;
  EditScreen screen;
  screen.keys.signalsAreKeys = true;
  edit.start("> ", EditKind::kShown, screen);
  EditStep step = edit.feed(
      "ab\x03"
      "cd\x1c"
      "e\r");
  EXPECT_EQ(step.signal, SIGINT);
  EXPECT_EQ(step.draw, "");
  EXPECT_EQ(step.state, EditState::kMore);
  // Fed again, as when the signal is ignored: the run goes on to the next signal key.
  step = edit.feed({});
  EXPECT_EQ(step.signal, SIGQUIT);
  step = edit.feed({});
  EXPECT_EQ(step.signal, 0);
  EXPECT_EQ(step.state, EditState::kEnter);
  EXPECT_EQ(step.draw, "abcde\n");
  std::string line;
  ASSERT_TRUE(edit.finish(&line));
  EXPECT_EQ(line, "abcde");
}

TEST(LineEdit, KeysBeyondEnterAreHeldForTheNextAnswer) {
  LineEdit edit;
  std::vector<std::string> lines;
  std::string line;
  edit.start("> ", EditKind::kShown, {});
  EXPECT_EQ(edit.feed("one\rtw\x1b").state, EditState::kEnter);
  ASSERT_TRUE(edit.finish(&line));
  lines.push_back(line);
  EXPECT_TRUE(edit.holdsKey());
  edit.start("> ", EditKind::kPassword, {});
  EditStep step = edit.feed({});
  EXPECT_TRUE(step.escapeHeld);
  EXPECT_EQ(step.draw, "");
  step = edit.escapeTimedOut();
  EXPECT_FALSE(step.escapeHeld);
  EXPECT_EQ(edit.feed("o\x04\r").state, EditState::kEnter);
  ASSERT_TRUE(edit.finish(&line));
  lines.push_back(line);
  edit.start("> ", EditKind::kShown, {});
  EXPECT_EQ(edit.feed("\x04").state, EditState::kEndOfFile);
  EXPECT_FALSE(edit.finish(&line));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

TEST(LineEditor, TypingAtTheEndWritesJustTheCharacters) {
  FakeTerminal terminal(byteByByte("ctl.example.com\r"));
  LineEditor editor(terminal);
  std::string line;
  ASSERT_TRUE(editor.readLine("FQDN : ", false, &line));
  EXPECT_EQ(terminal.echoed, "ctl.example.com\n");
}

TEST(LineEdit, LongLinesWrapAtTheWidth) {
  struct Case {
    const char* name;
    int width;
    std::string prompt;
    std::string keys;
    std::string result;
  };
  const std::string left5 = "\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D";
  const Case cases[] = {
      {"typed over three rows", 10, "> ", "abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvw|"},
      {"ends at the margin", 10, "> ", "abcdefgh", "abcdefgh|"},
      {"ends at the margin, then Left", 10, "> ", "abcdefgh\x1b[D", "abcdefg|h"},
      {"Left and Right over the margin", 10, "> ", "abcdefghij\x1b[D\x1b[D\x1b[D\x1b[C\x1b[C",
       "abcdefghi|j"},
      {"insert on the first row pushes the rest down", 10, "> ", "abcdefghijklmno\x01XYZ",
       "XYZ|abcdefghijklmno"},
      {"erase on the first row pulls the rest up", 10, "> ", "abcdefghijklmno\x01\x1b[3~\x1b[3~",
       "|cdefghijklmno"},
      {"Ctrl-U leaves one row", 10, "> ", "abcdefghijklmnopqrstu\x15", "|"},
      {"Home and End across rows", 10, "> ",
       "abcdefghijklmnopqrstu\x01\x05"
       "!",
       "abcdefghijklmnopqrstu!|"},
      {"Backspace back over the margin", 10, "> ", "abcdefghi\x7f\x7f", "abcdefg|"},
      {"a prompt that fills the row", 10, "Question: ", "abc\x1b[D", "ab|c"},
      {"a prompt that wraps", 10, "A long question: ", "abc" + left5, "|abc"},
      {"wide characters wrap whole", 9, "> ",
       "\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2",
       "\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2|"},
      {"wide characters edited across rows", 9, "> ",
       "\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\x01x",
       "x|\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2"},
  };
  for (const Case& c : cases) {
    for (bool slow : {false, true}) {
      Edited edited = editKeys(c.prompt, c.keys, slow, c.width);
      Screen screen(c.width);
      screen.feed(c.prompt + edited.drawn);
      EXPECT_EQ(screen.picture(), expectedPicture(c.width, c.prompt, c.result))
          << c.name << (slow ? ", a byte at a time: " : ": ")
          << testing::PrintToString(edited.drawn);
    }
  }
}

TEST(LineEdit, APasteIsTakenWholeAndDrawnOnce) {
  std::string paste;
  while (paste.size() < 64 * 1024) paste += "MIIJQgIBADANBgkqhkiG9w0BAQEFAASCCSwwggkoAgEAAoICAQC7";
  Edited edited = editKeys("Key: ", paste + "\r", false);
  EXPECT_EQ(edited.line, paste);
  EXPECT_EQ(edited.drawn, paste + "\n");
}

TEST(LineEdit, UpAndDownRecallEarlierAnswers) {
  const std::string answers[] = {
      "first\r",
      "second\r",
      "second\r",
      "secret\r",
      "\x1b[A\x1b[A\r",                    // Up twice: the duplicate was kept once
      "\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\r",  // Up past the oldest stays there
      "draft\x1b[A\x1b[B\r",               // Down past the newest brings the draft back
      "\x1b[A\x1b[Aed\x1b[B\x1b[A\r",  // an edit of a recalled answer leaves the answer as it was
  };
  LineEdit edit;
  std::vector<std::string> lines;
  for (size_t i = 0; i < std::size(answers); ++i) {
    edit.start("> ", i == 3 ? EditKind::kHidden : EditKind::kShown, {});
    ASSERT_EQ(edit.feed(answers[i]).state, EditState::kEnter) << i;
    std::string line;
    ASSERT_TRUE(edit.finish(&line));
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "second", "secret", "first",
                                             "first", "draft", "first"}));
}

TEST(LineEdit, HiddenAnswersDrawNothingButTheLineFeed) {
  LineEdit edit;
  edit.start("Key: ", EditKind::kHidden, {});
  EditStep step = edit.feed(
      "s3cr\x7f\x7f"
      "cr\x1b[De\x1b[A\r");
  EXPECT_EQ(step.draw, "\n");
  std::string line;
  ASSERT_TRUE(edit.finish(&line));
  EXPECT_EQ(line, "s3cer");
}

TEST(LineEditor, TheEndOfFileKeyOnAnEmptyLineEndsOneReadAndItsLine) {
  FakeTerminal terminal({"\x04", "ab\x7f\x7f\x04", "next\r"});
  LineEditor editor(terminal);
  std::string line = "unchanged";
  EXPECT_FALSE(editor.readLine("> ", false, &line));
  EXPECT_EQ(terminal.echoed, "\n") << "the line ends on the screen as at Enter";
  EXPECT_FALSE(editor.readLine("> ", false, &line));
  EXPECT_EQ(line, "unchanged");
  EXPECT_FALSE(editor.gone());
  EXPECT_TRUE(editor.readLine("> ", false, &line));
  EXPECT_EQ(line, "next");
  EXPECT_FALSE(editor.readLine("> ", false, &line));
  EXPECT_TRUE(editor.gone());
}

TEST(LineEditor, ALoneEscapeIsAKeyOfItsOwn) {
  struct Case {
    const char* name;
    std::vector<FakeRead> reads;
    std::string line;
  };
  const Case cases[] = {
      {"Esc, a pause, then a letter", {"a\x1b", FakeRead::pause(), "xb\r"}, "axb"},
      {"Esc and a letter together are Alt and the letter", {"a\x1b", "xb\r"}, "ab"},
      {"Esc, a pause, then an arrow", {"ab\x1b", FakeRead::pause(), "\x1b[Dx\r"}, "axb"},
      {"Esc, [, a pause: the [ is typed", {"a\x1b[", FakeRead::pause(), "b\r"}, "a[b"},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal(c.reads);
    LineEditor editor(terminal);
    std::string line;
    ASSERT_TRUE(editor.readLine("> ", false, &line)) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
  }
}

TEST(LineEditor, WithoutCursorCodesOnlyCharactersAndBackspaceAreDrawn) {
  // TERM=dumb: what is typed is echoed as typed, Backspace as BS SP BS for each column of the
  // cluster, and the keys that would need the cursor moved do nothing at all.
  FakeTerminal terminal({"abc", "\x7f",
                         "\x1b[D\x01\x1b[3~\x0b\x17\x1b"
                         "b",
                         "\x04", "\xe6\xbc\xa2", "\x7f", "e\xcc\x81", "\x7f", "d\r", "\x1b[A\r",
                         "gone\xe6\xbc\xa2", "\x15", "ok\r"});
  terminal.cursorCodes = false;
  LineEditor editor(terminal);
  std::string line;
  ASSERT_TRUE(editor.readLine("> ", false, &line));
  EXPECT_EQ(line, "abd");
  EXPECT_EQ(terminal.echoed,
            "abc"
            "\b \b"
            "\xe6\xbc\xa2"
            "\b \b\b \b"
            "e\xcc\x81"
            "\b \b"
            "d\n");
  ASSERT_TRUE(editor.readLine("> ", false, &line));
  EXPECT_EQ(line, "") << "Up recalls nothing: it would need the line redrawn";
  size_t drawn = terminal.echoed.size();
  ASSERT_TRUE(editor.readLine("> ", false, &line));
  EXPECT_EQ(line, "ok");
  EXPECT_EQ(terminal.echoed.substr(drawn), "gone\xe6\xbc\xa2\b \b\b \b\b \b\b \b\b \b\b \bok\n")
      << "Ctrl-U erases the line, a column at a time";

  std::string paste(200 * 1024, 'k');
  FakeTerminal pasted({paste + "\r"});
  pasted.cursorCodes = false;
  LineEditor whole(pasted);
  ASSERT_TRUE(whole.readLine("> ", false, &line));
  EXPECT_EQ(line, paste);
  EXPECT_EQ(pasted.echoed, paste + "\n");

  FakeTerminal stopped({"ab", FakeRead::interrupted({.continued = true}), "\r"});
  stopped.cursorCodes = false;
  LineEditor again(stopped);
  ASSERT_TRUE(again.readLine("> ", false, &line));
  EXPECT_EQ(stopped.echoed, "ab\r> ab\n");
}

TEST(LineEditor, WithThePromptElsewhereAsksTheTerminalWhereTheAnswerStarts) {
  // Standard output is a pipe: the prompt reached the screen through another program, and the
  // editor only learns its width from the terminal's cursor report.
  const std::string prompt = "Question: ";
  const std::string typed = "abcdefghijklmnopqrstuvwxy";
  // 25 characters after a 10-column prompt on 20 columns: the cursor ends at row 2, column 16.
  FakeTerminal terminal({typed, "\x01X", "\x1b[7;16R", "\x1b[C\x1b[C"}, 20);
  terminal.promptShown = false;
  LineEditor editor(terminal);
  std::string line;
  EXPECT_FALSE(editor.readLine(prompt, false, &line));
  EXPECT_EQ(terminal.echoed.find("\x1b[6n"), typed.size()) << "asked before the first move";
  Screen screen(20);
  screen.feed(prompt + terminal.echoed);
  EXPECT_EQ(screen.picture(), expectedPicture(20, prompt, "Xab|cdefghijklmnopqrstuvwxy"));
  EXPECT_EQ(terminal.echoed.find("\x1b[6n", typed.size() + 1), std::string::npos)
      << "asked once a read";

  // A reply later than the wait is swallowed with the keys.
  FakeTerminal late({"abc\x01", FakeRead::pause(), "\x1b[7;16RX\r"});
  late.promptShown = false;
  LineEditor slow(late);
  ASSERT_TRUE(slow.readLine(prompt, false, &line));
  EXPECT_EQ(line, "Xabc");

  // Typing at the end of the line needs no report.
  FakeTerminal typing({"abc\x7f\r"});
  typing.promptShown = false;
  LineEditor plain(typing);
  ASSERT_TRUE(plain.readLine(prompt, false, &line));
  EXPECT_EQ(typing.echoed.find("\x1b[6n"), std::string::npos);
}

TEST(LineEditor, KeysTypedBeyondEnterWaitForTheNextRead) {
  FakeTerminal terminal({"one\rtw", "o\rthree\r"});
  LineEditor editor(terminal);
  std::string line;
  std::vector<std::string> lines;
  while (editor.readLine("> ", false, &line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(LineEditor, AReadFailureEndsTheInputNamingIt) {
  FakeTerminal cannotRead({"ab", FakeRead::failed("Input/output error")});
  LineEditor editor(cannotRead);
  std::string line;
  try {
    editor.readLine("> ", false, &line);
    ADD_FAILURE() << "no InputEnded";
  } catch (const InputEnded& ended) {
    EXPECT_EQ(ended.error, "Input/output error");
  }
}

TEST(LineEditor, AfterAStopThePromptAndTheLineAreDrawnAgain) {
  FakeTerminal terminal({"abcdef\x1b[D\x1b[D", FakeRead::interrupted({.continued = true}), "X"});
  LineEditor editor(terminal);
  std::string line;
  EXPECT_FALSE(editor.readLine("Name: ", false, &line));
  size_t redraw = terminal.echoed.find("\r\x1b[JName: ");
  ASSERT_NE(redraw, std::string::npos) << testing::PrintToString(terminal.echoed);
  // What the screen shows from the redrawn line on: the line as it was, and the edit after.
  Screen screen(80);
  screen.feed(terminal.echoed.substr(redraw));
  EXPECT_EQ(screen.picture(), expectedPicture(80, "Name: ", "abcdX|ef"));

  FakeTerminal hidden({"secret", FakeRead::interrupted({.continued = true}), "\r"});
  LineEditor blind(hidden);
  ASSERT_TRUE(blind.readLine("Key: ", true, &line));
  EXPECT_EQ(hidden.echoed, "\r\x1b[JKey: \n");
}

TEST(LineEditor, FollowsTheWidthWhenTheWindowChanges) {
  FakeTerminal terminal(
      {"ab", FakeRead::interrupted({.resized = true}, 6), "cdefghijk\x1b[D\x1b[D\x1b[D\x1b[D"}, 80);
  LineEditor editor(terminal);
  std::string line;
  EXPECT_FALSE(editor.readLine("> ", false, &line));
  Screen screen(6);
  screen.feed("> " + terminal.echoed);
  EXPECT_EQ(screen.picture(), expectedPicture(6, "> ", "abcdefg|hijk"));
}

TEST(LineEditor, AnAnswerTallerThanTheScreenLeavesNoStaleRow) {
  // 20 columns by 5 rows; the answer takes 8.
  const std::string tall(150, 'w');
  struct Case {
    const char* name;
    std::vector<FakeRead> second;
    std::string expected;
  } cases[] = {
      {"erased, then typed", {tall, "\x15", "abc"}, "abc|"},
      {"recalled, then the draft again", {"xy", "\x1b[A", "\x1b[B"}, "xy|"},
      {"Home in a tall answer", {tall, "\x01", "!"}, "!|" + tall},
  };
  for (const Case& c : cases) {
    std::vector<FakeRead> reads = {tall + "\r"};
    reads.insert(reads.end(), c.second.begin(), c.second.end());
    FakeTerminal terminal(reads, 20, 5);
    LineEditor editor(terminal);
    std::string line;
    ASSERT_TRUE(editor.readLine("> ", false, &line));
    size_t first = terminal.echoed.size();
    EXPECT_FALSE(editor.readLine("> ", false, &line));
    Screen screen(20, 5);
    screen.feed("> " + terminal.echoed.substr(0, first) + "> " + terminal.echoed.substr(first));
    // The screen's rows, down to the cursor's: the last five of what a tall screen would show.
    std::string expected = expectedPicture(20, "> ", c.expected);
    std::vector<std::string> rows;
    for (size_t at = 0; at < expected.size();) {
      size_t end = expected.find('\n', at);
      rows.push_back(expected.substr(at, end + 1 - at));
      at = end + 1;
    }
    size_t cursorRow = 0;
    while (rows[cursorRow].find('|') == std::string::npos) ++cursorRow;
    size_t last = std::max<size_t>(cursorRow, std::min<size_t>(rows.size(), 5) - 1);
    std::string window;
    for (size_t r = last + 1 - std::min<size_t>(last + 1, 5); r <= last; ++r) window += rows[r];
    EXPECT_EQ(screen.picture(), window)
        << c.name << " " << testing::PrintToString(terminal.echoed.substr(first));
  }
}

TEST(LineEditor, AResizeMidEditRedrawsFromThePromptsRow) {
  // A 255-character answer in a 100-column window, narrowed to 40 on a terminal that keeps its
  // rows: the cursor stays on the third row, where the report says it is.
  const std::string fqdn(255, 'f');
  FakeTerminal terminal({fqdn, FakeRead::interrupted({.resized = true}, 40), "\x1b[3;58R", "\x01X"},
                        100);
  LineEditor editor(terminal);
  std::string line;
  EXPECT_FALSE(editor.readLine("> ", false, &line));
  size_t asked = terminal.echoed.find("\x1b[6n");
  ASSERT_NE(asked, std::string::npos) << testing::PrintToString(terminal.echoed);
  Screen screen(100, 24);
  screen.feed("> " + terminal.echoed.substr(0, asked));
  screen.narrow(40);
  screen.feed(terminal.echoed.substr(asked));
  EXPECT_EQ(screen.picture(), expectedPicture(40, "> ", "X|" + fqdn))
      << testing::PrintToString(terminal.echoed.substr(asked));

  // A terminal that reflowed: the cursor moved with its character, to row 7, column 18.
  FakeTerminal reflowing({fqdn, FakeRead::interrupted({.resized = true}, 40), "\x1b[9;18R", "X"},
                         100);
  LineEditor other(reflowing);
  EXPECT_FALSE(other.readLine("> ", false, &line));
  EXPECT_NE(reflowing.echoed.find("\x1b[6n\x1b[3;1H\x1b[J> " + fqdn + "X"), std::string::npos)
      << "drawn again from the prompt's row, two above the report's first "
      << testing::PrintToString(reflowing.echoed);

  // Nothing answers: the screen is drawn afresh from its top.
  FakeTerminal silent({fqdn, FakeRead::interrupted({.resized = true}, 40)}, 100);
  LineEditor third(silent);
  EXPECT_FALSE(third.readLine("> ", false, &line));
  EXPECT_NE(silent.echoed.find("\x1b[6n\x1b[H\x1b[J> " + fqdn), std::string::npos);
}

TEST(LineEditor, APromptNotOnThisTerminalIsNotDrawnAgain) {
  FakeTerminal terminal({"ab", FakeRead::interrupted({.continued = true}), "\r"});
  terminal.promptShown = false;
  LineEditor editor(terminal);
  std::string line;
  ASSERT_TRUE(editor.readLine("Name: ", false, &line));
  EXPECT_EQ(terminal.echoed, "ab\r\x1b[Jab\n");
}

TEST(ParseKey, ControlStringsAreCappedInLength) {
  Key key;
  std::string title = "\x1b]0;" + std::string(10000, 't') + "\x07";
  ASSERT_TRUE(parseKey(title, &key));
  EXPECT_EQ(key.action, KeyAction::kIgnore);
  EXPECT_EQ(key.length, 4096u);
  ASSERT_TRUE(parseKey("\x1b]0;t\x1b[A", &key));
  EXPECT_EQ(key.length, 5u) << "an Esc that starts no ST ends the string before it";
}

TEST(ParseKey, WaitsForTheRestOfASequence) {
  for (std::string_view start : {"\x1b", "\x1b[", "\x1b[1;5", "\x1b[2 ", "\x1bO", "\xe6\xbc",
                                 "\x1b\xc3", "\x1b]0;title", "\x1bPq\x1b", "\x1b_"}) {
    Key key;
    EXPECT_FALSE(parseKey(start, &key)) << testing::PrintToString(std::string(start));
  }
  Key key;
  ASSERT_TRUE(parseKey("\x1b[12\rx", &key));
  EXPECT_EQ(key.action, KeyAction::kIgnore);
  EXPECT_EQ(key.length, 4u) << "a byte that cannot continue the sequence is a key of its own";
}

}  // namespace
