/*
 * Checks Console against in-memory byte sources and sinks and a fake terminal. It covers word and
 * line reads over several source chunk sizes, the shared read buffer, password reads at and away
 * from a terminal, holding and restoring the terminal's mode, the end-of-file key, read errors,
 * the coloured output lines and the colour decision. ChunkSource counts its reads, so a case can
 * prove a read never reached for the next line. words() drains a console answer by answer. Every
 * case builds its own Console, because each one keeps its buffer, end state and terminal mode.
 */
#include "console/console.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

#include "console/testing/dialogue_fixture.h"
#include "console/testing/fake_terminal.h"
#include "console/testing/memory_streams.h"

namespace {

// Hands out one chunk per read, as a terminal hands out one line; an empty chunk is a read that
// returns nothing (the end-of-file key), and after the last chunk every read returns nothing.
class ChunkSource : public ByteSource {
 public:
  // Chunks are handed out in order; next_ indexes the one the next read returns.
  explicit ChunkSource(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
  size_t read(char* buffer, size_t size) override {
    // Counted before the end check, so reads made after the last chunk are counted too.
    ++reads;
    // Returning 0 makes Console::fill mark the input ended, so later calls on the console stop
    // reading altogether.
    if (next_ == chunks_.size()) return 0;
    const std::string& chunk = chunks_[next_++];
    // The console's first read asks for kFirstChunk (4096) bytes, so the short chunks used here
    // fit; a larger chunk fails the case instead of being cut.
    EXPECT_LE(chunk.size(), size);
    chunk.copy(buffer, chunk.size());
    return chunk.size();
  }
  int reads = 0;

 private:
  std::vector<std::string> chunks_;
  size_t next_ = 0;
};

// Calls readWord until atEnd, so each line gives exactly one entry, blank lines included.
std::vector<std::string> words(Console& console) {
  std::vector<std::string> result;
  while (!console.atEnd()) {
    // readWord leaves its argument untouched when no word came, so this marker records a blank
    // line or a line of only white space.
    std::string word = "(none)";
    console.readWord(&word);
    result.push_back(word);
  }
  return result;
}

// "  " with no line feed: the blanks are skipped, peekChar finds the end and readWord returns
// false, giving one "(none)"; after that atEnd is true.
TEST(ReadWord, TakesOneWordPerLine) {
  struct Case {
    std::string input;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"yes\n", {"yes"}},
      {"  \t yes \t \nno\n", {"yes", "no"}},
      // The rest of a line is part of its answer and never answers the next question.
      {"yes please\nno\n", {"yes", "no"}},
      {"a b c d\r\ne\n", {"a", "e"}},
      // An empty or blank line is no word and leaves the answer as it was.
      {"\n  \n\r\nx\n", {"(none)", "(none)", "(none)", "x"}},
      {"last", {"last"}},
      {"  ", {"(none)"}},
      // Unicode blanks separate words like ASCII ones; U+0085 is a blank, not a line end.
      {"\xe3\x80\x80word\xc2\xa0rest\nnext\n", {"word", "next"}},
      {"\xc2\x85x\xc2\x85y\n", {"x"}},
      {"\xe2\x80\x8bzero\n", {"\xe2\x80\x8bzero"}},
      {"caf\xc3\xa9\n", {"caf\xc3\xa9"}},
      // Bytes that are not UTF-8 become U+FFFD, one per byte.
      {"a\xff"
       "b\n",
       {"a\xef\xbf\xbd"
        "b"}},
      {"\xed\xa0\x80\n", {"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}},
      {"ab\xe2\x82", {"ab\xef\xbf\xbd\xef\xbf\xbd"}},
  };
  for (const Case& c : cases) {
    // The third Dialogue argument is the source's chunk size. Chunks of 1 and 2 split multi-byte
    // characters across reads, so peekChar's refill loop for truncated sequences is exercised.
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{4096}}) {
      Dialogue d(c.input, false, chunk);
      EXPECT_EQ(words(d.console), c.words) << testing::PrintToString(c.input) << " chunk " << chunk;
    }
  }
}

// A line feed before any word returns false and keeps "kept"; at the end of input the earlier
// "first" stays.
TEST(ReadWord, ReportsWhetherAWordCame) {
  Dialogue d("\nfirst\n");
  std::string word = "kept";
  EXPECT_FALSE(d.console.readWord(&word));
  EXPECT_EQ(word, "kept");
  EXPECT_TRUE(d.console.readWord(&word));
  EXPECT_EQ(word, "first");
  EXPECT_FALSE(d.console.readWord(&word));
  EXPECT_EQ(word, "first");
}

// Two of these lines put a byte that starts a longer character right before the line feed.
// peekChar must treat it as invalid, not truncated, or it would call fill again and block. The
// blank line must return false at its line feed without a second read.
TEST(ReadWord, NeverWaitsForMoreThanTheLineItNeeds) {
  // On a terminal the next read would block until the operator types the next answer.
  for (std::string line : {"ok\n", "a\xe2\n", "   \n", "\xc3\n"}) {
    ChunkSource terminal({line, "next\n"});
    StringSink out, err;
    // No terminal is passed, so the ChunkSource is read as a plain source despite its name.
    Console console(terminal, out, err, nullptr, false);
    std::string word;
    console.readWord(&word);
    EXPECT_EQ(terminal.reads, 1) << testing::PrintToString(line);
  }
}

// The third line has no line feed. readLine returns the trimmed remainder when fill fails, after
// which atEnd holds and another readLine throws.
TEST(ReadLine, ReturnsTheTrimmedLine) {
  Dialogue d("  subnet-1, subnet-2 \r\n\n\xe3\x80\x80tail\xc2\xa0");
  EXPECT_EQ(d.console.readLine(), "subnet-1, subnet-2");
  EXPECT_EQ(d.console.readLine(), "");
  EXPECT_EQ(d.console.readLine(), "tail");
  EXPECT_TRUE(d.console.atEnd());
  EXPECT_THROW(d.console.readLine(), InputEnded);
}

TEST(ReadLine, ReadsALineLongerThanAnyChunkWhole) {
  // 3 << 20 is 3,145,728 bytes, far past kChunk (65,536). fill drops consumed bytes only when pos_
  // reaches the buffer's end or kChunk, and pos_ stays 0 mid-line, so the whole line accumulates.
  // The scanned count keeps each memchr to the newly read bytes.
  std::string longLine(3 << 20, 'x');
  Dialogue d(longLine + "\nshort\n", false, 1000);
  EXPECT_EQ(d.console.readLine(), longLine);
  EXPECT_EQ(d.console.readLine(), "short");
}

TEST(SharedBuffer, WordsLinesAndPasswordsTakeTheirOwnLinesInOrder) {
  // Everything arrives in one read, as from a pipe; nothing read ahead may be lost.
  Dialogue d("first word\nthe whole line\n  pw d  \nlast\n");
  std::string word, password;
  EXPECT_TRUE(d.console.readWord(&word));
  EXPECT_EQ(word, "first");
  EXPECT_EQ(d.console.readLine(), "the whole line");
  // Away from a terminal, readPassword prints the prompt and uses readLine, so "  pw d  " comes
  // back trimmed to "pw d".
  EXPECT_TRUE(d.console.readPassword("Password: ", &password).ok());
  EXPECT_EQ(password, "pw d");
  EXPECT_TRUE(d.console.readWord(&word));
  EXPECT_EQ(word, "last");
  EXPECT_TRUE(d.console.atEnd());
}

// Each readWord consumes " trailing words\n" through skipRestOfLine. fill then drops and wipes the
// consumed bytes once pos_ reaches the buffer's end, so the buffer stays near one 64-byte read.
TEST(SharedBuffer, MemoryStaysFlatOverManyLines) {
  // 200,000 answers through a 64-byte source: the buffer must drop consumed input as it goes.
  std::string input;
  for (int i = 0; i < 200000; ++i) input += "answer-" + std::to_string(i) + " trailing words\n";
  Dialogue d(input, false, 64);
  std::string word;
  for (int i = 0; i < 200000; ++i) {
    ASSERT_TRUE(d.console.readWord(&word));
    ASSERT_EQ(word, "answer-" + std::to_string(i));
  }
  EXPECT_TRUE(d.console.atEnd());
}

// A console whose input is a fake terminal: nothing is read from the byte source.
struct AtTerminal {
  // Members are built in declaration order, so terminal, in, out and err exist before console
  // takes references to them.
  explicit AtTerminal(std::vector<FakeRead> reads, int columns = 80)
      : terminal(std::move(reads), columns), console(in, out, err, &terminal, false) {}
  FakeTerminal terminal;
  // Never consumed: at a terminal the console reads through the line editor, and one case checks
  // in.consumed() is 0.
  StringSource in{"never read\n"};
  StringSink out, err;
  Console console;
};

TEST(ReadPassword, OnATerminalKeysEditAndNothingElseReachesIt) {
  // 10,000 characters spans many 80-column terminal lines.
  const std::string longPassword(10000, 'p');
  const struct {
    const char* name;
    std::vector<FakeRead> reads;
    std::string password;
  } cases[] = {
      {"typed", {"secret\r"}, "secret"},
      {"line feed ends it too", {"secret\n"}, "secret"},
      {"BS and DEL erase",
       {"abx\bc\x7f\x7f"
        "bc\r"},
       "abc"},
      {"erasing nothing",
       {"\b\x7f"
        "a\r"},
       "a"},
      {"a character erased whole", {"caf\xc3\xa9\b\r"}, "caf"},
      {"a cluster erased whole", {"cafe\xcc\x81\x7f\r"}, "caf"},
      {"blanks kept", {"  in side  \r"}, "  in side  "},
      {"Ctrl-U", {"one two\x15three\r"}, "three"},
      {"Ctrl-W", {"one two  \x17\r"}, "one "},
      {"the end-of-file key is ignored and erasing reaches past it",
       {"abc\x04Z\x17"
        "de\r"},
       "de"},
      {"cursor keys", {"secret\x1b[D\x1b[DX\r"}, "secretX"},
      {"Up, Home, Delete, Ctrl-Right, Alt-B",
       {"\x1b[Apw\x1bOH\x1b[3~\x1b[1;5C\x1b"
        "b!\r"},
       "pw!"},
      {"F1 in SS3 form, Alt and a letter", {"a\x1bOPb\x1bxc\r"}, "abc"},
      {"a title report", {"\x1b]0;title\x07pw\r"}, "pw"},
      {"a lone Esc, then a pause", {"pw\x1b", FakeRead::pause(), "abc\r"}, "pwabc"},
      {"a lone Esc before a character of two bytes",
       {"pw\x1b", FakeRead::pause(), "\xc3\xa9x\r"},
       "pw\xc3\xa9x"},
      {"Esc and a character at once is Alt and that character", {"pw\x1b\xc3\xa9x\r"}, "pwx"},
      {"longer than a terminal's line", {longPassword + "\r"}, longPassword},
  };
  for (const auto& c : cases) {
    AtTerminal t(c.reads);
    std::string result;
    EXPECT_TRUE(t.console.readPassword("Password: ", &result).ok()) << c.name;
    EXPECT_EQ(result, c.password) << c.name;
    // readPassword enters the program's mode once, since terminalHeld_ starts false. The empty
    // echo shows no key, and not even Enter's line feed, was drawn.
    EXPECT_EQ(t.terminal.entered, std::vector{FakeTerminal::Mode::kEdit}) << c.name;
    EXPECT_EQ(t.out.text, "Password: ") << c.name;
    EXPECT_EQ(t.terminal.echoed, "") << c.name << ": nothing drawn, not even the line end";
    EXPECT_EQ(t.terminal.pacedReads, t.terminal.readCount) << c.name;
    EXPECT_FALSE(t.terminal.paced) << c.name;
  }
}

// With '#' erasing and '@' killing, "ab#c@xy#z" goes a, ac, (killed), xy, x, xz. The first read
// holds no 'q' or '!', so nothing is signalled.
TEST(ReadPassword, TheTerminalsOwnCharactersEraseAndSignal) {
  AtTerminal t({"ab#c@xy#z\r", "q!\r"});
  t.terminal.terminalKeys = {.erase = '#', .kill = '@', .interrupt = 'q', .quit = '!'};
  std::string password;
  EXPECT_TRUE(t.console.readPassword("Password: ", &password).ok());
  EXPECT_EQ(password, "xz");
  EXPECT_TRUE(t.terminal.signalled.empty()) << "the kernel sends the signals";
  // Once signalsAreKeys is set, the editor itself raises SIGINT for 'q' and SIGQUIT for '!';
  // neither key enters the password. The terminal is already held, so this second read does not
  // enter the mode again.
  t.terminal.terminalKeys.signalsAreKeys = true;
  EXPECT_TRUE(t.console.readPassword("Password: ", &password).ok());
  EXPECT_EQ(password, "");
  EXPECT_EQ(t.terminal.signalled, (std::vector{SIGINT, SIGQUIT}));
}

TEST(ReadPassword, WhatWasTypedAheadIsTakenUnseenAndWhatFollowsIsLeft) {
  // The name and the password pasted together, and more after: each answer takes its own line.
  AtTerminal t({"ops@example.com\rpasted-pw\rafter\r"});
  std::string name, password, word;
  t.console.print("Name: ");
  EXPECT_TRUE(t.console.readWord(&name));
  EXPECT_EQ(name, "ops@example.com");
  EXPECT_TRUE(t.console.readPassword("Password: ", &password).ok());
  EXPECT_EQ(password, "pasted-pw");
  EXPECT_TRUE(t.console.readWord(&word));
  EXPECT_EQ(word, "after");
  // Only the two shown answers are echoed, each ended by a line feed; the pasted password in
  // between leaves no trace.
  EXPECT_EQ(t.terminal.echoed, "ops@example.com\nafter\n");
}

TEST(ReadPassword, AGoneTerminalEndsTheInput) {
  // With no reads the fake terminal is gone. The editor's readPassword fails, and the InputEnded
  // with an empty error is rethrown rather than returned.
  AtTerminal t({});
  std::string password;
  EXPECT_THROW(t.console.readPassword("", &password), InputEnded);
  // The mode was entered before the throw, so releasing restores it once, with typed-ahead input
  // discarded.
  t.console.releaseTerminal(true);
  EXPECT_EQ(t.terminal.mode, FakeTerminal::Mode::kLine);
  EXPECT_EQ(t.terminal.restored, std::vector{true});
}

TEST(ReadPassword, ReportsTerminalFailures) {
  AtTerminal cannotSet({"pw\n"});
  // enter() fails once. readPassword still prints the prompt, then returns the failure, leaving
  // the password untouched.
  cannotSet.terminal.failures = 1;
  std::string password = "unchanged";
  EXPECT_EQ(cannotSet.console.readPassword("Password: ", &password).error, "no terminal settings");
  EXPECT_EQ(password, "unchanged");
  EXPECT_EQ(cannotSet.out.text, "Password: ") << "the error is said after the question";

  // A read error mid-password is caught as InputEnded carrying text and returned as the outcome.
  // The terminal stays in kEdit because readPassword does not release it.
  AtTerminal cannotRead({"half", FakeRead::failed("Input/output error")});
  EXPECT_EQ(cannotRead.console.readPassword("Password: ", &password).error, "Input/output error");
  EXPECT_EQ(password, "unchanged");
  EXPECT_EQ(cannotRead.terminal.mode, FakeTerminal::Mode::kEdit);
}

TEST(ReadPassword, ContinuedAfterAStopAsksAgainOnTheScreen) {
  AtTerminal t({"pa", FakeRead::interrupted({.continued = true}), "ss\n"});
  std::string password;
  EXPECT_TRUE(t.console.readPassword("Password: ", &password).ok());
  EXPECT_EQ(password, "pass");
  // After the stop and continue, only the prompt is redrawn; the hidden keys typed before and
  // after are not.
  EXPECT_EQ(t.terminal.echoed, "\r\x1b[JPassword: ");
}

TEST(ReadPassword, WithoutATerminalReadsOneTrimmedLine) {
  FakeTerminal terminal;
  // A terminal that reports no terminal input sends reads to `in`, so the mode is never entered.
  terminal.isTerminal = false;
  StringSource in("  pass word \t\n");
  StringSink out, err;
  Console console(in, out, err, &terminal, false);
  std::string password;
  EXPECT_TRUE(console.readPassword("Password: ", &password).ok());
  EXPECT_EQ(password, "pass word");
  EXPECT_EQ(out.text, "Password: ");
  EXPECT_TRUE(terminal.entered.empty());
  // The only line is used up, so readLine's end check throws.
  EXPECT_THROW(console.readPassword("Password: ", &password), InputEnded);
}

TEST(AtTerminal, EachLineIsEditedWithTheOpenLineAsItsPrompt) {
  AtTerminal t({"one two\r",
                "x\x7f"
                "line  \r"});
  std::string word;
  // The console remembers "First: " as its open line, and the editor draws the answer after it.
  // blank() resets that open line before "Second: ".
  t.console.print("First: ");
  EXPECT_TRUE(t.console.readWord(&word));
  EXPECT_EQ(word, "one");
  t.console.blank();
  t.console.print("Second: ");
  EXPECT_EQ(t.console.readLine(), "line");
  // The slip and its erasure came in one read: never drawn.
  EXPECT_EQ(t.terminal.echoed, "one two\nline  \n");
  EXPECT_EQ(t.in.consumed(), 0u);
}

TEST(AtTerminal, TheProgramsModeIsHeldFromTheFirstQuestionToTheEnd) {
  for (bool discard : {false, true}) {
    AtTerminal t({"one\r", "pw\n", "two\r"});
    std::string word, password;
    // Held before any question, readWord and readPassword find terminalHeld_ set and never enter
    // the mode again.
    t.console.holdTerminal();
    EXPECT_EQ(t.terminal.mode, FakeTerminal::Mode::kEdit) << "before the first question";
    t.console.print("First: ");
    EXPECT_TRUE(t.console.readWord(&word));
    EXPECT_TRUE(t.console.readPassword("Password: ", &password).ok());
    EXPECT_EQ(t.terminal.mode, FakeTerminal::Mode::kEdit) << "back before the next question";
    EXPECT_TRUE(t.console.readWord(&word));
    EXPECT_EQ(t.terminal.entered, std::vector{FakeTerminal::Mode::kEdit});
    t.console.releaseTerminal(discard);
    // The second release finds terminalHeld_ false and does nothing, so restore runs once.
    t.console.releaseTerminal(discard);
    EXPECT_EQ(t.terminal.mode, FakeTerminal::Mode::kLine);
    EXPECT_EQ(t.terminal.restored, std::vector{discard}) << "restored once";
  }
}

TEST(AtTerminal, TheEndOfFileKeyEndsTheLineOnTheScreenAsEnterDoes) {
  // The end-of-file key is not Enter and the terminal is not gone. fill clears the open line and
  // midLine_ and returns false, so readWord returns false.
  AtTerminal t({"\x04", "\r"});
  std::string word = "default";
  t.console.print("With a default: ");
  EXPECT_FALSE(t.console.readWord(&word));
  EXPECT_FALSE(t.console.midLine());
  t.console.blank();
  t.console.print("Again: ");
  EXPECT_FALSE(t.console.readWord(&word));
  EXPECT_EQ(t.terminal.echoed, "\n\n");
}

TEST(AtTerminal, TheEndOfFileKeyEndsOneReadOnly) {
  // With a default the empty read gives the default; the next question still reads.
  AtTerminal t({"\x04", "\x04", "\x04", "next\r"});
  std::string word = "default";
  EXPECT_FALSE(t.console.readWord(&word));
  EXPECT_EQ(word, "default");
  EXPECT_TRUE(t.console.atEnd());
  EXPECT_THROW(t.console.readLine(), InputEnded);
  EXPECT_FALSE(t.console.atEnd());
  EXPECT_TRUE(t.console.readWord(&word));
  EXPECT_EQ(word, "next");
  // A terminal that has hung up ends every read after it.
  EXPECT_TRUE(t.console.atEnd());
  EXPECT_TRUE(t.console.atEnd());
  EXPECT_EQ(t.terminal.readCount, 5);
}

TEST(AtTerminal, AReadErrorEndsTheInputNamingTheError) {
  // The read error reaches readLine's caller as InputEnded carrying the error text. The console
  // does not report it itself, so reported stays false.
  AtTerminal t({"ha", FakeRead::failed("Input/output error")});
  try {
    t.console.readLine();
    ADD_FAILURE() << "no InputEnded";
  } catch (const InputEnded& ended) {
    EXPECT_EQ(ended.error, "Input/output error");
    EXPECT_FALSE(ended.reported);
  }
}

TEST(AtTerminal, HiddenAnswersAreNotDrawnAndNotRecalled) {
  // Inside the hidden scope, cursor-left and 'x' edit "sec" into "sexc". Because that answer is
  // never offered for recall, Up afterwards recalls "shown".
  AtTerminal t({"shown\r", "sec\x1b[Dx\r", "\x1b[A\r"});
  std::string word;
  EXPECT_TRUE(t.console.readWord(&word));
  {
    HiddenAnswers hidden(t.console);
    EXPECT_EQ(t.console.readLine(), "sexc");
  }
  EXPECT_TRUE(t.console.readWord(&word));
  EXPECT_EQ(word, "shown") << "Up recalls the last answer that was shown";
  // The hidden answer is drawn as its Enter line feed alone, between the two shown lines.
  EXPECT_EQ(t.terminal.echoed, "shown\n\nshown\n");
}

TEST(ByteSourceErrors, EndTheInputNamingTheError) {
  class Failing : public ByteSource {
   public:
    // The error thrown by the source passes through readWord unchanged.
    size_t read(char*, size_t) override { throw InputEnded{"Input/output error"}; }
  } in;
  StringSink out, err;
  Console console(in, out, err, nullptr, false);
  std::string word;
  try {
    console.readWord(&word);
    ADD_FAILURE() << "no InputEnded";
  } catch (const InputEnded& ended) {
    EXPECT_EQ(ended.error, "Input/output error");
  }
}

TEST(Output, RedBlueAndSuccessLines) {
  struct Case {
    bool colour;
    std::string text;
    std::string red, blue, success;
  };
  // The success line keeps its colour whatever the setting.
  const Case cases[] = {
      {true, "100% wrong", "\x1b[31m100% wrong\x1b[0m\n", "\x1b[34m100% wrong\x1b[0m\n",
       "\x1b[1;32m100% wrong\x1b[0m\n"},
      {false, "100% wrong", "100% wrong\n", "100% wrong\n", "\x1b[1;32m100% wrong\x1b[0m\n"},
      {true, "", "\x1b[31m\x1b[0m\n", "\x1b[34m\x1b[0m\n", "\x1b[1;32m\x1b[0m\n"},
      {false, "", "\n", "\n", "\x1b[1;32m\x1b[0m\n"},
  };
  for (const Case& c : cases) {
    // Separate consoles keep each line's output apart, and all of it must go to standard output.
    Dialogue red("", c.colour), blue("", c.colour), success("", c.colour);
    red.console.redLine(c.text);
    blue.console.blueLine(c.text);
    success.console.successLine(c.text);
    EXPECT_EQ(red.out.text, c.red);
    EXPECT_EQ(blue.out.text, c.blue);
    EXPECT_EQ(success.out.text, c.success);
    EXPECT_EQ(red.err.text + blue.err.text + success.err.text, "");
  }
}

TEST(Output, StreamsInterleaveInTheOrderWritten) {
  std::string transcript;
  // Both sinks append to one transcript, so the order of writes across the two streams can be
  // checked.
  TranscriptSink out(&transcript), err(&transcript);
  StringSource in("");
  Console console(in, out, err, nullptr, false);
  console.print("Question? ");
  console.blank();
  console.printError("oops\n");
  console.redLine("refused");
  EXPECT_EQ(transcript, "Question? \noops\nrefused\n");
  EXPECT_EQ(out.text, "Question? refused\n");
  EXPECT_EQ(err.text, "\noops\n");
}

TEST(Output, KnowsWhetherAPromptIsStillOpen) {
  StringSink out, err;
  StringSource in("");
  Console console(in, out, err, nullptr, true);
  EXPECT_FALSE(console.midLine());
  console.print("Question? ");
  EXPECT_TRUE(console.midLine());
  // emit returns early on empty bytes, leaving midLine_ as it was.
  console.print("");
  EXPECT_TRUE(console.midLine()) << "writing nothing changes nothing";
  console.blank();
  EXPECT_FALSE(console.midLine()) << "either stream closes the line";
  console.print("Again? ");
  console.redLine("refused");
  // redLine's text ends with the reset and then the line feed, so the line is closed.
  EXPECT_FALSE(console.midLine()) << "the colour reset comes before the line feed";
}

TEST(ColourWanted, FollowsNoColorTermAndTheOutputTerminal) {
  struct Case {
    const char* noColor;
    const char* term;
    bool outputIsTerminal;
    bool colour;
  };
  // NO_COLOR counts only when non-empty, so "" keeps colour while "0" turns it off. TERM must
  // equal "dumb" exactly; case or a trailing space keeps colour on.
  const Case cases[] = {
      {nullptr, "xterm-256color", true, true},
      {nullptr, nullptr, true, true},
      {"", "xterm", true, true},
      {"1", "xterm", true, false},
      {"0", "xterm", true, false},
      {nullptr, "dumb", true, false},
      {nullptr, "Dumb", true, true},
      {nullptr, "dumb ", true, true},
      {nullptr, "xterm", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colourWanted(c.noColor, c.term, c.outputIsTerminal), c.colour)
        << (c.noColor ? c.noColor : "(unset)") << " " << (c.term ? c.term : "(unset)") << " "
        << c.outputIsTerminal;
  }
}

}  // namespace
