// Signals in a pseudo-terminal: SIGINT typed as the interrupt key and SIGTERM sent by another
// process, at a normal prompt and at the password prompt (where echo is off). The program ends by
// that signal, the terminal's settings are what they were before it started, and no document
// or directory made for it stays. Nothing typed and not yet read is left for the shell.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "interview/platforms.h"
#include "interview/questions.h"
#include "support/files.h"
#include "support/prompts.h"
#include "support/scripts.h"
#include "support/terminal.h"
#include "support/wait.h"

namespace {

using test_support::asForegroundJob;
using test_support::bytesRead;
using test_support::eventually;
using test_support::everythingUnder;
using test_support::inNewSession;
using test_support::ProgramExec;
using test_support::questionPrompt;
using test_support::readSince;
using test_support::TempDir;
using test_support::TerminalLaunch;
using test_support::TerminalSession;

// The prompt of `key` in the air-gapped interview every run here starts.
std::string promptOf(std::string_view key) { return questionPrompt(kBaremetalPlatform, key); }

// Whether `output` ends with `prompt` (and the blanks printed after it) and then a line feed.
bool endsAtPrompt(const std::string& output, const std::string& prompt) {
  if (!output.ends_with("\r\n")) return false;
  std::string_view last(output.data(), output.size() - 2);
  return last.substr(0, last.find_last_not_of(' ') + 1).ends_with(prompt);
}

// Whether the helper that takes the output directory back, a moment after the program ends, has
// done so within the wait's bound.
bool directoryTakenBack(const std::filesystem::path& dir) {
  return eventually([&] { return everythingUnder(dir).empty(); });
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

struct SignalCase {
  const char* name;
  int signal;
  /// Typed as the terminal's interrupt key rather than sent with kill.
  bool typed;
  /// At the password prompt rather than the first question.
  bool atPassword;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class Signals : public testing::TestWithParam<SignalCase> {};

TEST_P(Signals, EndTheProgramAndLeaveTheTerminalAsItWas) {
  const SignalCase& c = GetParam();
  TempDir dir;
  TerminalSession terminal({.args = {"baremetal", "-u", "-o", (dir.path / "out").string()},
                            .directory = dir.path,
                            .environment = {"TERM=xterm"}});
  ASSERT_TRUE(terminal.started());
  const termios& before = terminal.initialSettings();

  EXPECT_TRUE(terminal.readUntil(promptOf(keys::kFQDN))) << terminal.output;
  if (c.atPassword) {
    terminal.type("ctl.example.com\r");
    terminal.type("ops@example.com\r");
    EXPECT_TRUE(terminal.readUntil(promptOf(keys::kSuperUserPassword))) << terminal.output;
    EXPECT_TRUE(terminal.waitForEcho(false));
    terminal.type("half a passw");
  } else {
    terminal.type("ctl.exa");
  }
  if (c.typed) {
    terminal.type(std::string(1, static_cast<char>(before.c_cc[VINTR])));
  } else {
    kill(terminal.pid(), c.signal);
  }

  int status = terminal.finish();
  termios after;
  ASSERT_TRUE(terminal.currentSettings(&after));

  ASSERT_NE(status, -1) << "the program did not end: " << terminal.output;
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), c.signal);
  EXPECT_TRUE(sameSettings(before, after));
  // The output directory, made before the first question, is taken back by another process
  // just after this one ends.
  EXPECT_TRUE(directoryTakenBack(dir.path));
}

INSTANTIATE_TEST_SUITE_P(AtPrompts, Signals,
                         testing::Values(SignalCase{"InterruptKeyAtQuestion", SIGINT, true, false},
                                         SignalCase{"TermAtQuestion", SIGTERM, false, false},
                                         SignalCase{"InterruptKeyAtPassword", SIGINT, true, true},
                                         SignalCase{"TermAtPassword", SIGTERM, false, true}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Signals, AHalfTypedPasswordNeverReachesTheShell) {
  // Sent by another process, the signal finds the half line in the terminal's queue, where the
  // shell would read it as its next command once the program has gone or stopped.
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
    TempDir dir;
    int resume[2];
    ASSERT_EQ(pipe(resume), 0);
    ProgramExec program(
        TerminalLaunch{.args = {"baremetal", "-u", "-o", (dir.path / "out").string()},
                       .environment = {"TERM=xterm"}});
    // A job of its own in the foreground, as a shell runs it, so that a stop stops it.
    TerminalSession terminal(
        [&] { return asForegroundJob([&] { return program.exec(); }, resume[0]); });
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.readUntil(promptOf(keys::kFQDN))) << terminal.output;
    terminal.type("ctl.example.com\r");
    terminal.type("ops@example.com\r");
    ASSERT_TRUE(terminal.readUntil(promptOf(keys::kSuperUserPassword))) << terminal.output;
    ASSERT_TRUE(terminal.waitForEcho(false));
    // The program's reads are counted in /proc, which only root may see of a process that is
    // not dumpable.
    long before = bytesRead(terminal.foreground());
    if (before < 0) GTEST_SKIP() << "reading the program's counts in /proc needs root";
    terminal.type("MyS3cretPw");
    // The program has read the keys: they are its own, not the kernel's.
    EXPECT_TRUE(readSince(terminal.foreground(), before, 10));
    terminal.signalForeground(signal);
    if (signal == SIGTSTP) {
      ASSERT_TRUE(terminal.readUntil("stopped")) << terminal.output;
    } else {
      ASSERT_NE(terminal.finish(), -1) << strsignal(signal);
    }
    EXPECT_EQ(terminal.pendingInput(), "") << strsignal(signal);
    EXPECT_TRUE(terminal.lineModeWithEcho()) << strsignal(signal);
    EXPECT_EQ(terminal.output.find("MyS3cretPw"), std::string::npos) << strsignal(signal);
    if (signal == SIGTSTP) {
      // Continued, it asks again in the password's mode; the half line is gone.
      ASSERT_EQ(write(resume[1], "g", 1), 1);
      ASSERT_TRUE(terminal.readUntil("\r\x1b[J" + promptOf(keys::kSuperUserPassword)));
      ASSERT_TRUE(terminal.waitForEcho(false));
      terminal.signalForeground(SIGTERM);
      ASSERT_NE(terminal.finish(), -1);
    }
    close(resume[0]);
    close(resume[1]);
    EXPECT_TRUE(directoryTakenBack(dir.path)) << strsignal(signal);
  }
}

TEST(Signals, AHalfTypedPasswordIsNotLeftForTheShellEvenByAKill) {
  // SIGKILL runs no handler: only keys the program has already taken are safe from the shell.
  TempDir dir;
  TerminalSession terminal(
      TerminalLaunch{.args = {"baremetal", "-u", "-o", (dir.path / "out").string()},
                     .directory = dir.path,
                     .environment = {"TERM=xterm"}});
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.readUntil(promptOf(keys::kFQDN))) << terminal.output;
  terminal.type("ctl.example.com\r");
  ASSERT_TRUE(terminal.readUntil(promptOf(keys::kSuperUserName))) << terminal.output;
  terminal.type("ops@example.com\r");
  ASSERT_TRUE(terminal.readUntil(promptOf(keys::kSuperUserPassword))) << terminal.output;
  ASSERT_TRUE(terminal.waitForEcho(false));
  long before = bytesRead(terminal.pid());
  if (before < 0) GTEST_SKIP() << "reading the program's counts in /proc needs root";
  terminal.type("HalfK9pw");
  // A program that reads keys as they come has taken them; one that leaves them to the kernel's
  // line never does, and the check below finds them once this wait runs out.
  readSince(terminal.pid(), before, 8);
  terminal.sendSignal(SIGKILL);
  ASSERT_NE(terminal.finish(), -1);
  EXPECT_EQ(terminal.pendingInput(), "");
}

TEST(Signals, TheShellsWordForTheSignalStartsItsOwnLine) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    for (bool atPassword : {false, true}) {
      TempDir dir;
      TerminalSession terminal(
          TerminalLaunch{.args = {"baremetal", "-u", "-o", (dir.path / "out").string()},
                         .directory = dir.path,
                         .environment = {"TERM=xterm"}});
      ASSERT_TRUE(terminal.started());
      ASSERT_TRUE(terminal.readUntil(promptOf(keys::kFQDN))) << terminal.output;
      std::string prompt = promptOf(keys::kFQDN);
      if (atPassword) {
        terminal.type("ctl.example.com\r");
        ASSERT_TRUE(terminal.readUntil(promptOf(keys::kSuperUserName))) << terminal.output;
        terminal.type("ops@example.com\r");
        prompt = promptOf(keys::kSuperUserPassword);
        ASSERT_TRUE(terminal.readUntil(prompt)) << terminal.output;
      }
      ASSERT_TRUE(terminal.waitForEcho(false));
      terminal.sendSignal(signal);
      ASSERT_NE(terminal.finish(), -1);
      EXPECT_TRUE(endsAtPrompt(terminal.output, prompt))
          << strsignal(signal) << " " << testing::PrintToString(terminal.output);
    }
  }
}

TEST(Signals, OnATerminalThatIsNotTheControllingOneTheInterruptKeyEndsTheRun) {
  // As under setsid -w: the kernel sends no signal for the keys, so the program acts on them.
  for (const char* key : {"\x03", "\x1c"}) {
    TempDir dir;
    ProgramExec program(
        TerminalLaunch{.args = {"baremetal", "-u", "-o", (dir.path / "out").string()},
                       .environment = {"TERM=xterm"}});
    TerminalSession terminal([&] { return inNewSession([&] { return program.exec(); }); });
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.readUntil(promptOf(keys::kFQDN))) << terminal.output;
    terminal.type("ctl.example.com\r");
    ASSERT_TRUE(terminal.readUntil(promptOf(keys::kSuperUserName))) << terminal.output;
    terminal.type("ops@example.com\r");
    ASSERT_TRUE(terminal.readUntil(promptOf(keys::kSuperUserPassword))) << terminal.output;
    ASSERT_TRUE(terminal.waitForEcho(false));
    // The suspend key does nothing there: no job control stands behind it.
    terminal.type("half\x1a");
    terminal.type(key);
    int status = terminal.finish();
    ASSERT_NE(status, -1) << "the program kept the terminal";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + (key[0] == '\x03' ? SIGINT : SIGQUIT));
    EXPECT_TRUE(terminal.lineModeWithEcho());
    EXPECT_EQ(terminal.pendingInput(), "");
    EXPECT_TRUE(endsAtPrompt(terminal.output, promptOf(keys::kSuperUserPassword)))
        << testing::PrintToString(terminal.output);
    EXPECT_TRUE(directoryTakenBack(dir.path));
  }
}

}  // namespace
