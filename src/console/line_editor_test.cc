#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "console/testing/fake_terminal.h"
#include "text/utf8.h"

namespace {

// Just enough of a terminal's screen to see what the editor's output shows: printable characters
// (CJK ideographs and emoji two columns wide), CR, LF as CR LF (the terminal's output processing),
// BS, the cursor moves CSI n A/B/C/D, and CSI J. The cursor waits at the right margin until the
// next character, as terminals do. Rows are added below as needed; there is no bottom.
class Screen {
 public:
  explicit Screen(int width) : width_(width), rows_(1) {}

  void feed(std::string_view bytes) {
    while (!bytes.empty()) {
      if (bytes.substr(0, 2) == "\x1b[") {
        size_t end = bytes.find_first_of("ABCDJ", 2);
        int n = end > 2 ? std::stoi(std::string(bytes.substr(2, end - 2))) : 1;
        command(bytes[end], n);
        bytes.remove_prefix(end + 1);
        continue;
      }
      DecodedChar c = decodeUtf8(bytes);
      std::string_view glyph = bytes.substr(0, c.width);
      bytes.remove_prefix(c.width);
      if (c.code == '\r') {
        column_ = 0;
        pending_ = false;
      } else if (c.code == '\n') {
        down();
        column_ = 0;
      } else if (c.code == '\b') {
        if (column_ > 0) --column_;
        pending_ = false;
      } else {
        bool wide =
            (c.code >= 0x4E00 && c.code <= 0x9FFF) || (c.code >= 0x1F300 && c.code <= 0x1F64F);
        put(glyph, wide ? 2 : 1);
      }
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
    for (int r = 0; r < std::max<int>(rows_.size(), row + 1); ++r) {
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

 private:
  void down() {
    ++row_;
    pending_ = false;
    if (row_ >= static_cast<int>(rows_.size())) rows_.resize(row_ + 1);
  }
  void put(std::string_view glyph, int columns) {
    if (pending_ || column_ + columns > width_) {
      down();
      column_ = 0;
    }
    std::vector<std::string>& row = rows_[row_];
    row.resize(std::max<size_t>(row.size(), column_ + columns));
    row[column_] = glyph;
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
        row_ = std::max(0, row_ - n);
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
  }

  int width_;
  std::vector<std::vector<std::string>> rows_;
  int row_ = 0, column_ = 0;
  bool pending_ = false;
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
    {"Ctrl-Right moves right", "ab\x01\x1b[1;5C", "a|b"},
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
};

TEST(LineEditor, EditingKeys) {
  for (const EditCase& c : kEditCases) {
    std::string expected = c.result;
    expected.erase(expected.find('|'), 1);
    for (bool slow : {false, true}) {
      std::string keys = c.keys + "\r";
      FakeTerminal terminal(slow ? byteByByte(keys) : std::vector<FakeRead>{keys});
      LineEditor editor(terminal);
      std::string line;
      ASSERT_TRUE(editor.readLine("> ", false, &line)) << c.name;
      EXPECT_EQ(line, expected) << c.name << (slow ? ", a byte at a time" : "");
    }
  }
}

TEST(LineEditor, EditingKeysOnTheScreen) {
  for (const EditCase& c : kEditCases) {
    // The invalid byte is drawn as U+FFFD.
    std::string result = c.result;
    if (size_t bad = result.find('\xff'); bad != std::string::npos) {
      result.replace(bad, 1, "\xef\xbf\xbd");
    }
    for (bool slow : {false, true}) {
      FakeTerminal terminal(slow ? byteByByte(c.keys) : std::vector<FakeRead>{c.keys});
      LineEditor editor(terminal);
      std::string line;
      EXPECT_FALSE(editor.readLine("> ", false, &line));
      Screen screen(80);
      screen.feed("> " + terminal.echoed);
      EXPECT_EQ(screen.picture(), expectedPicture(80, "> ", result))
          << c.name << (slow ? ", a byte at a time: " : ": ")
          << testing::PrintToString(terminal.echoed);
    }
  }
}

TEST(LineEditor, TypingAtTheEndWritesJustTheCharacters) {
  FakeTerminal terminal(byteByByte("ctl.example.com\r"));
  LineEditor editor(terminal);
  std::string line;
  ASSERT_TRUE(editor.readLine("FQDN : ", false, &line));
  EXPECT_EQ(terminal.echoed, "ctl.example.com\n");
}

TEST(LineEditor, LongLinesWrapAtTheWidth) {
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
      FakeTerminal terminal(slow ? byteByByte(c.keys) : std::vector<FakeRead>{c.keys}, c.width);
      LineEditor editor(terminal);
      std::string line;
      EXPECT_FALSE(editor.readLine(c.prompt, false, &line));
      Screen screen(c.width);
      screen.feed(c.prompt + terminal.echoed);
      EXPECT_EQ(screen.picture(), expectedPicture(c.width, c.prompt, c.result))
          << c.name << (slow ? ", a byte at a time: " : ": ")
          << testing::PrintToString(terminal.echoed);
    }
  }
}

TEST(LineEditor, APasteIsTakenWholeAndDrawnOnce) {
  std::string paste;
  while (paste.size() < 64 * 1024) paste += "MIIJQgIBADANBgkqhkiG9w0BAQEFAASCCSwwggkoAgEAAoICAQC7";
  FakeTerminal terminal({paste + "\r"});
  LineEditor editor(terminal);
  std::string line;
  ASSERT_TRUE(editor.readLine("Key: ", false, &line));
  EXPECT_EQ(line, paste);
  EXPECT_EQ(terminal.echoed, paste + "\n");
}

TEST(LineEditor, UpAndDownRecallEarlierAnswers) {
  FakeTerminal terminal({
      "first\r", "second\r", "second\r", "secret\r",
      "\x1b[A\x1b[A\r",                    // Up twice: the duplicate was kept once
      "\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\r",  // Up past the oldest stays there
      "draft\x1b[A\x1b[B\r",               // Down past the newest brings the draft back
      "\x1b[A\x1b[Aed\x1b[B\x1b[A\r",  // an edit of a recalled answer leaves the answer as it was
  });
  LineEditor editor(terminal);
  std::string line;
  std::vector<std::string> lines;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(editor.readLine("> ", i == 3, &line));
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "second", "secret", "first",
                                             "first", "draft", "first"}));
}

TEST(LineEditor, HiddenAnswersDrawNothingButTheLineFeed) {
  FakeTerminal terminal(
      {"s3cr\x7f\x7f"
       "cr\x1b[De\x1b[A\r"});
  LineEditor editor(terminal);
  std::string line;
  ASSERT_TRUE(editor.readLine("Key: ", true, &line));
  EXPECT_EQ(line, "s3cer");
  EXPECT_EQ(terminal.echoed, "\n");
}

TEST(LineEditor, TheEndOfFileKeyOnAnEmptyLineEndsOneRead) {
  FakeTerminal terminal({"\x04", "ab\x7f\x7f\x04", "next\r"});
  LineEditor editor(terminal);
  std::string line = "unchanged";
  EXPECT_FALSE(editor.readLine("> ", false, &line));
  EXPECT_FALSE(editor.readLine("> ", false, &line));
  EXPECT_EQ(line, "unchanged");
  EXPECT_FALSE(editor.gone());
  EXPECT_TRUE(editor.readLine("> ", false, &line));
  EXPECT_EQ(line, "next");
  EXPECT_FALSE(editor.readLine("> ", false, &line));
  EXPECT_TRUE(editor.gone());
  EXPECT_EQ(terminal.mode, FakeTerminal::Mode::kLine);
}

TEST(LineEditor, KeysTypedBeyondEnterWaitForTheNextRead) {
  FakeTerminal terminal({"one\rtw", "o\rthree\r"});
  LineEditor editor(terminal);
  std::string line;
  std::vector<std::string> lines;
  while (editor.readLine("> ", false, &line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(terminal.entered.size(), 4u) << "each read sets the mode and restores it";
}

TEST(LineEditor, KeysTheTerminalEchoedInLineModeAreNotDrawnAgain) {
  // Typed while the program was between two reads: the terminal, in line mode, echoed them.
  FakeTerminal terminal({"ops@example.com\rnex", "t\r"});
  terminal.waiting = 19;
  LineEditor editor(terminal);
  std::string first, second;
  ASSERT_TRUE(editor.readLine("Name: ", false, &first));
  EXPECT_EQ(first, "ops@example.com");
  EXPECT_EQ(terminal.echoed, "");
  ASSERT_TRUE(editor.readLine("Next: ", false, &second));
  EXPECT_EQ(second, "next");
  EXPECT_EQ(terminal.echoed, "t\n");
}

TEST(LineEditor, TheTerminalsFailuresEndTheInputNamingThem) {
  FakeTerminal cannotSet({"ok\r"});
  cannotSet.failures = 1;
  LineEditor first(cannotSet);
  std::string line;
  try {
    first.readLine("> ", false, &line);
    ADD_FAILURE() << "no InputEnded";
  } catch (const InputEnded& ended) {
    EXPECT_EQ(ended.error, "no terminal settings");
  }

  FakeTerminal cannotRead({"ab", FakeRead::failed("Input/output error")});
  LineEditor second(cannotRead);
  try {
    second.readLine("> ", false, &line);
    ADD_FAILURE() << "no InputEnded";
  } catch (const InputEnded& ended) {
    EXPECT_EQ(ended.error, "Input/output error");
  }
  EXPECT_EQ(cannotRead.mode, FakeTerminal::Mode::kLine);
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

TEST(LineEditor, APromptNotOnThisTerminalIsNotDrawnAgain) {
  FakeTerminal terminal({"ab", FakeRead::interrupted({.continued = true}), "\r"});
  terminal.promptShown = false;
  LineEditor editor(terminal);
  std::string line;
  ASSERT_TRUE(editor.readLine("Name: ", false, &line));
  EXPECT_EQ(terminal.echoed, "ab\r\x1b[Jab\n");
}

TEST(ParseKey, WaitsForTheRestOfASequence) {
  for (std::string_view start :
       {"\x1b", "\x1b[", "\x1b[1;5", "\x1b[2 ", "\x1bO", "\xe6\xbc", "\x1b\xc3"}) {
    Key key;
    EXPECT_FALSE(parseKey(start, &key)) << testing::PrintToString(std::string(start));
  }
  Key key;
  ASSERT_TRUE(parseKey("\x1b[12\rx", &key));
  EXPECT_EQ(key.action, KeyAction::kIgnore);
  EXPECT_EQ(key.length, 4u) << "a byte that cannot continue the sequence is a key of its own";
}

}  // namespace
