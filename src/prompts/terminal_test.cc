// The dialogue on a real pseudo-terminal: colour, echo and signals need the kernel's terminal.
#include "support/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "console/console.h"
#include "pki/base64.h"
#include "prompts/prompts.h"
#include "support/files.h"
#include "support/wait.h"

namespace {

using Clock = std::chrono::steady_clock;
using test_support::asForegroundJob;
using test_support::asOrphanedJob;
using test_support::bytesRead;
using test_support::eventually;
using test_support::inNewSession;
using test_support::readFile;
using test_support::readSince;
using test_support::TempDir;
using test_support::TerminalSession;
using test_support::voluntarySwitches;
using test_support::wokenSince;

// Runs `body` and ends as the program does: with what `body` returns, or with 2 when the input
// ends, giving the terminal back either way.
int endingAsTheProgram(const std::function<int()>& body) {
  try {
    int status = body();
    processConsole().releaseTerminal(status != 0);
    return status;
  } catch (const InputEnded&) {
    processConsole().releaseTerminal(true);
    return 2;
  }
}

// A child on a terminal of its own running `body` as the program would.
class ConsoleChild : public TerminalSession {
 public:
  explicit ConsoleChild(const std::function<int()>& body)
      : TerminalSession([&body] { return endingAsTheProgram(body); }) {}
};

void setVariable(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}

// Whether `pid` waits for keys without a time limit (blocked in ppoll with no timeout), as an
// unpaced read does once nothing it has read is in doubt.
bool waitingForKeys(pid_t pid) {
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fds, count, timeout;
  return call >> number >> fds >> count >> timeout && number == SYS_ppoll && timeout == "0x0";
}

// Types `keys`, then waits until the child has read them and no longer waits for what might
// follow a lone Esc. Unpaced, it then waits for keys without a time limit. Paced, it sleeps a
// period at a time: the Esc's wait holds at most three of those sleeps, so the fourth after the
// keys were read comes after it.
bool typeAndSettle(ConsoleChild& child, const std::string& keys, bool paced) {
  long before = bytesRead(child.pid());
  child.type(keys);
  if (!readSince(child.pid(), before, keys.size())) return false;
  if (!paced) return eventually([&] { return waitingForKeys(child.pid()); });
  return wokenSince(child.pid(), voluntarySwitches(child.pid()), 4);
}

TEST(Terminal, ColourFollowsTheTerminalAndTheEnvironment) {
  struct Case {
    const char* noColor;
    const char* term;
    bool redirected;
    bool colour;
  };
  const Case cases[] = {
      {nullptr, "xterm", false, true}, {"", "xterm", false, true},
      {"1", "xterm", false, false},    {nullptr, "dumb", false, false},
      {nullptr, "xterm", true, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = (dir.path / "stdout").string();
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ConsoleChild child([&] {
      setVariable("NO_COLOR", c.noColor);
      setVariable("TERM", c.term);
      if (c.redirected) dup2(file, STDOUT_FILENO);
      return promptBool(processConsole(), "Ready?", "help") ? 0 : 1;
    });
    ASSERT_TRUE(child.started());
    child.type("maybe\r");
    ASSERT_TRUE(child.readUntil("maybe"));
    child.type("yes\r");
    int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(file);

    const std::string text = c.redirected ? readFile(path) : child.output;
    const std::string eol = c.redirected ? "\n" : "\r\n";
    const std::string refusal = "Invalid input. Please enter 'yes', 'no', 'y', or 'n'.";
    if (c.colour) {
      EXPECT_NE(text.find("\x1b[31m" + refusal + "\x1b[0m" + eol + "\x1b[34mhelp\x1b[0m" + eol),
                std::string::npos)
          << testing::PrintToString(text);
    } else {
      EXPECT_NE(text.find(refusal + eol + "help" + eol), std::string::npos)
          << testing::PrintToString(text);
      EXPECT_EQ(text.find('\x1b'), std::string::npos) << testing::PrintToString(text);
    }
  }
}

int printPassword() {
  Console& console = processConsole();
  std::string shown = promptPassword(console, "Password: ");
  console.print(std::string("[").append(shown).append("]\n"));
  return 0;
}

TEST(Terminal, ThePasswordIsNotEchoedAndOneLineFeedFollows) {
  ConsoleChild child(printPassword);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Password: "));
  ASSERT_TRUE(child.waitForEcho(false));
  // Backspace arrives as a byte (the terminal's own erase key is DEL) and removes the 'e'.
  child.type("  s3cre\bt pw \r");
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output, "Password: \r\n[" + encodeBase64("s3crt pw") + "]\r\n");
  EXPECT_TRUE(child.echo());
}

TEST(Terminal, ABlankPasswordIsRefusedWithEchoStillOff) {
  ConsoleChild child(printPassword);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("   \r");
  // The question asked again: the password mode drops what came before its prompt, so the
  // answer is typed once the prompt is there.
  ASSERT_TRUE(child.readUntil("valid password.\x1b[0m\r\nPassword: "));
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("pw\r");
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output.find("pw"), std::string::npos);
  EXPECT_NE(child.output.find("[cHc=]"), std::string::npos);
  EXPECT_TRUE(child.echo());
}

TEST(Terminal, EchoComesBackWhenASignalEndsThePasswordPrompt) {
  struct Case {
    int signal;
    const char* key;  // typed at the terminal, or null to send the signal with kill
  };
  const Case cases[] = {{SIGINT, "\x03"}, {SIGQUIT, "\x1c"}, {SIGTERM, nullptr}, {SIGHUP, nullptr}};
  for (const Case& c : cases) {
    ConsoleChild child([] {
      struct rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      return printPassword();
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.readUntil("Password: "));
    ASSERT_TRUE(child.waitForEcho(false));
    child.type("half");
    if (c.key != nullptr) {
      child.type(c.key);
    } else {
      child.sendSignal(c.signal);
    }
    int status = child.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(c.signal) << " " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal) << strsignal(c.signal);
    EXPECT_TRUE(child.echo()) << strsignal(c.signal);
  }
}

TEST(Terminal, SuspendingThePasswordPromptRestoresEchoUntilContinued) {
  // A stop signal is only acted on outside an orphaned process group, so the prompt runs in a
  // job of its own under the session leader, as under a shell.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  ConsoleChild child(
      [&] { return asForegroundJob([] { return endingAsTheProgram(printPassword); }, go[0]); });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Password: "));
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("\x1a");
  ASSERT_TRUE(child.readUntil("stopped"));
  EXPECT_TRUE(child.echo());
  ASSERT_EQ(write(go[1], "g", 1), 1);
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("pw\r");
  int status = child.finish();
  close(go[0]);
  close(go[1]);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(child.output.find("[cHc=]"), std::string::npos) << testing::PrintToString(child.output);
  EXPECT_EQ(child.output.find("pw"), std::string::npos);
  EXPECT_TRUE(child.echo());
}

int printAnswer() {
  Console& console = processConsole();
  console.print("Name: ");
  std::string answer = console.readLine();
  console.print("[" + answer + "]\n");
  return 0;
}

TEST(Terminal, EditingKeysNeverReachTheAnswer) {
  std::string paste;
  while (paste.size() < 64 * 1024) paste += "MIIJQgIBADANBgkqhkiG9w0BAQEFAASCCSwwggkoAgEAAoICAQC7";
  const std::pair<std::string, std::string> cases[] = {
      {"prod-eks\x1b[D\x1b[C\x1b[1~\r", "prod-eks"},
      {"ac\x1b[Db\x1b[F!\r", "abc!"},
      {"caf\xc3\xa9\x7f\xc3\xa9\r", "caf\xc3\xa9"},
      {"junk\x15\x1bOPgood\r", "good"},
      {"a\x1b]0;title\x07"
       "b\x1b]11;rgb:0000/0000/0000\x1b\\c\r",
       "abc"},                               // OSC, ended by BEL and by ST
      {"a\x1bPq\x1b\\b\x1b_x\x07\r", "ab"},  // DCS, APC
      {paste + "\r", paste},
  };
  for (const auto& [keys, answer] : cases) {
    ConsoleChild child(printAnswer);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.readUntil("Name: "));
    ASSERT_TRUE(child.waitForEcho(false));
    // Line mode would hold at most 4095 bytes of a line: the paste needs the editor's mode.
    for (size_t at = 0; at < keys.size(); at += 1024) {
      child.type(keys.substr(at, 1024));
      // The echo must be read as it comes, or the child waits to write it.
      child.drain();
    }
    ASSERT_TRUE(child.readUntil("[" + answer + "]\r\n"))
        << testing::PrintToString(keys.substr(0, 40)) << " " << child.output.size();
    int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(child.lineModeWithEcho());
  }
  ConsoleChild typing(printAnswer);
  ASSERT_TRUE(typing.started());
  ASSERT_TRUE(typing.readUntil("Name: "));
  ASSERT_TRUE(typing.waitForEcho(false));
  typing.type("ctl.example.com\r");
  ASSERT_EQ(typing.finish() >> 8, 0);
  EXPECT_EQ(typing.output, "Name: ctl.example.com\r\n[ctl.example.com]\r\n")
      << "typing at the end draws just what the kernel's echo would";
}

TEST(Terminal, ALoneEscapeSwallowsNothingTypedLater) {
  ConsoleChild child(printAnswer);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Name: "));
  ASSERT_TRUE(child.waitForEcho(false));
  ASSERT_TRUE(typeAndSettle(child, "a\x1b", false));
  child.type("xb\r");
  ASSERT_TRUE(child.readUntil("[axb]\r\n")) << testing::PrintToString(child.output);
  EXPECT_EQ(child.finish() >> 8, 0);
}

TEST(Terminal, ADumbTerminalGetsNoCursorCodes) {
  ConsoleChild child([] {
    setenv("TERM", "dumb", 1);
    return printAnswer();
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Name: "));
  ASSERT_TRUE(child.waitForEcho(false));
  // Left, Home, Delete and Up do nothing; Backspace is BS SP BS, and Ctrl-U that for each
  // column.
  child.type("abc");
  ASSERT_TRUE(child.readUntil("abc"));
  child.type("\x7f");
  ASSERT_TRUE(child.readUntil("\b \b"));
  child.type("\x1b[D\x01\x1b[3~\x15\x1b[A");
  child.type("d\r");
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output, "Name: abc\b \b\b \b\b \bd\r\n[d]\r\n");
}

TEST(Terminal, AWrappedAnswerEditedWithTheOutputPipedIsDrawnInPlace) {
  // Standard output is a file: the prompt is not the editor's to measure, and the terminal says
  // where the cursor is when asked.
  TempDir dir;
  const std::string path = (dir.path / "stdout").string();
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  ConsoleChild child([&] {
    struct winsize size = {.ws_row = 24, .ws_col = 80};
    ioctl(STDIN_FILENO, TIOCSWINSZ, &size);
    dup2(file, STDOUT_FILENO);
    return printAnswer();
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitForEcho(false));
  // The prompt "Name: " took 6 columns of the screen's row 5, written there by another program.
  const std::string answer(125, 'w');
  child.type(answer);
  ASSERT_TRUE(child.readUntil(answer));
  child.type("\x01X");
  ASSERT_TRUE(child.readUntil("\x1b[6n"));
  // 6 + 125 columns on 80: the cursor is at row 6, column 52 (counted from 1).
  child.type("\x1b[6;52R");
  child.type("\r");
  int status = child.finish();
  close(file);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << status << testing::PrintToString(child.output);
  EXPECT_EQ(readFile(path), "Name: [X" + answer + "]\n");
  // Up one row, to column 7 of it where the answer starts; the answer again from there; back
  // after the X; at Enter down to the end of the answer.
  EXPECT_EQ(child.output, answer + "\x1b[6n" + "\x1b[1A\r\x1b[6C" + "X" + answer + "\x1b[J" +
                              "\x1b[1A\r\x1b[7C" + "\r\n\r\x1b[52C" + "\r\n")
      << testing::PrintToString(child.output);
}

TEST(Terminal, TheEndOfFileKeyTakingADefaultIsSpacedAsEnter) {
  ConsoleChild child([] {
    Console& console = processConsole();
    for (const char* question : {"Size", "Colour"}) {
      promptWithDefault(console, question, "small");
      console.blank();
    }
    console.print("Next?\n");
    return 0;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Size (default: small): "));
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("\x04");
  ASSERT_TRUE(child.readUntil("Colour (default: small): "));
  child.type("\r");
  ASSERT_EQ(child.finish() >> 8, 0);
  EXPECT_EQ(child.output,
            "Size (default: small): \r\n\r\nColour (default: small): \r\n\r\nNext?\r\n");
}

TEST(Terminal, CursorKeysNeverReachThePassword) {
  const std::pair<std::string, std::string> cases[] = {
      {"secret\x1b[D\x1b[DX\r", "secretX"},
      {"\x1b[Apw\x1bOH\x1b[3~\r", "pw"},
  };
  for (const auto& [keys, password] : cases) {
    ConsoleChild child(printPassword);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.readUntil("Password: "));
    child.type(keys);
    int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(child.output, "Password: \r\n[" + encodeBase64(password) + "]\r\n")
        << testing::PrintToString(keys);
  }
}

TEST(Terminal, ATerminalThatIsNotTheControllingOneStillGetsTheModes) {
  // As under setsid -w: the terminal is standard input but the process's session has none.
  ConsoleChild child([] {
    return inNewSession([] {
      Console& console = processConsole();
      console.print("Name: ");
      std::string name = console.readLine();
      std::string password = promptPassword(console, "Password: ");
      console.print("[" + name + " " + password + "]\n");
      processConsole().releaseTerminal(false);
      return 0;
    });
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Name: "));
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("ops\r");
  ASSERT_TRUE(child.readUntil("Password: "));
  child.type("s3cret\r");
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output, "Name: ops\r\nPassword: \r\n[ops " + encodeBase64("s3cret") + "]\r\n")
      << "each answer drawn once, the password not at all";
  EXPECT_TRUE(child.lineModeWithEcho());
}

TEST(Terminal, TheEndOfFileKeyEndsOneQuestion) {
  ConsoleChild child([] {
    Console& console = processConsole();
    std::string first = promptWithDefault(console, "Size", "small");
    console.print("[" + first + "]\n");
    std::string second = promptNonEmpty(console, "Name: ", "help");
    console.print("[" + second + "]\n");
    promptNonEmpty(console, "Again: ", "help");
    return 0;
  });
  ASSERT_TRUE(child.started());
  // Each key waits for the editor's mode: in line mode the kernel would take it.
  ASSERT_TRUE(child.readUntil("(default: small): "));
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("\x04");
  ASSERT_TRUE(child.readUntil("[small]"));
  ASSERT_TRUE(child.readUntil("Name: "));
  ASSERT_TRUE(child.waitForEcho(false));
  // On a line that is not empty the key deletes under the cursor.
  child.type("nxamed\x01\x06\x04\r");
  ASSERT_TRUE(child.readUntil("[named]"));
  ASSERT_TRUE(child.readUntil("Again: "));
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("\x04");
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2) << "without a default the end-of-file key ends the input";
}

TEST(Terminal, SecretAnswersAreNotDrawn) {
  ConsoleChild child([] {
    Console& console = processConsole();
    std::string key = promptSecret(console, "Key: ", "help");
    console.print(std::to_string(key.size()) + "\n");
    return 0;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Key: "));
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("s3cr3t-key\x1b[D\x7f\r");
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output, "Key: \r\n9\r\n");
}

TEST(Terminal, APasswordTypedAheadIsTakenButNeverShown) {
  ConsoleChild child([] {
    Console& console = processConsole();
    console.print("Name: ");
    std::string name;
    console.readWord(&name);
    std::string password = promptPassword(console, "Password: ");
    console.print("[" + name + " " + password + "]\n");
    return 0;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Name: "));
  ASSERT_TRUE(child.waitForEcho(false));
  // The name and the password pasted together: the password waits in the terminal's queue, with
  // echo off, for its own question.
  child.type("ops\rpasted-pw\r");
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output, "Name: ops\r\nPassword: \r\n[ops " + encodeBase64("pasted-pw") + "]\r\n");
}

TEST(Terminal, EverySignalThatEndsTheProgramLeavesTheTerminalAsItWas) {
  const int signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                         SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                         SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (bool password : {false, true}) {
    for (int signal : signals) {
      ConsoleChild child([password] {
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        return password ? printPassword() : printAnswer();
      });
      ASSERT_TRUE(child.started());
      ASSERT_TRUE(child.readUntil(password ? "Password: " : "Name: "));
      ASSERT_TRUE(child.waitForEcho(false)) << strsignal(signal);
      child.type("half");
      child.sendSignal(signal);
      int status = child.finish();
      ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signal) << " " << status;
      EXPECT_EQ(WTERMSIG(status), signal) << strsignal(signal);
      EXPECT_TRUE(child.lineModeWithEcho())
          << strsignal(signal) << (password ? " at the password" : " at the editor");
    }
  }
}

TEST(Terminal, AStoppedReadDrawsItsLineAgainWhenContinued) {
  for (bool password : {false, true}) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    ConsoleChild child([&] {
      return asForegroundJob(
          [&] { return endingAsTheProgram(password ? printPassword : printAnswer); }, go[0]);
    });
    ASSERT_TRUE(child.started());
    const std::string prompt = password ? "Password: " : "Name: ";
    ASSERT_TRUE(child.readUntil(prompt));
    ASSERT_TRUE(child.waitForEcho(false));
    // The suspend key flushes what the kernel holds: the program must have read the keys first.
    // The half password is the program's, kept unseen.
    long before = bytesRead(child.foreground());
    child.type("typed");
    if (password) {
      ASSERT_TRUE(readSince(child.foreground(), before, 5));
    } else {
      ASSERT_TRUE(child.readUntil(prompt + "typed"));
    }
    child.type("\x1a");
    ASSERT_TRUE(child.readUntil("stopped"));
    EXPECT_TRUE(child.lineModeWithEcho());
    ASSERT_EQ(write(go[1], "g", 1), 1);
    const std::string redrawn = "\r\x1b[J" + prompt + (password ? "" : "typed");
    ASSERT_TRUE(child.readUntil("stopped\r\n" + redrawn)) << testing::PrintToString(child.output);
    ASSERT_TRUE(child.waitForEcho(false));
    child.type("-more\r");
    int status = child.finish();
    close(go[0]);
    close(go[1]);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string answer =
        password ? std::string("[").append(encodeBase64("typed-more")).append("]") : "[typed-more]";
    EXPECT_NE(child.output.find(answer), std::string::npos) << testing::PrintToString(child.output);
    EXPECT_TRUE(child.lineModeWithEcho());
  }
}

TEST(Terminal, AReadInAnOrphanedBackgroundJobEndsAtOnce) {
  // The job's parent has gone and it is not in the foreground: every read fails with EIO.
  for (bool password : {false, true}) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    ConsoleChild child([&] {
      return asOrphanedJob([&] {
        auto start = Clock::now();
        std::string error = "none";
        try {
          Console& console = processConsole();
          if (password) {
            promptPassword(console, "Password: ");
          } else {
            promptNonEmpty(console, "Name: ", "help");
          }
        } catch (const InputEnded& ended) {
          error = ended.error;
        }
        long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        std::string line = error + " " + std::to_string(ms) + "\n";
        if (write(report[1], line.data(), line.size()) < 0) _exit(1);
      });
    });
    ASSERT_TRUE(child.started());
    close(report[1]);
    std::string line;
    char buffer[256];
    struct pollfd p = {report[0], POLLIN, 0};
    while (poll(&p, 1, 5000) > 0) {
      ssize_t n = read(report[0], buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, n);
    }
    close(report[0]);
    ASSERT_EQ(line.substr(0, line.rfind(' ')), "Input/output error") << line;
    EXPECT_LT(std::stol(line.substr(line.rfind(' ') + 1)), 1000) << line;
  }
}

TEST(Terminal, AHungUpTerminalEndsThePasswordPrompt) {
  // With hang-ups ignored (nohup) the read keeps returning nothing; the prompt must end the
  // input rather than spin on the dead terminal.
  ConsoleChild child([] {
    signal(SIGHUP, SIG_IGN);
    return printPassword();
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Password: "));
  ASSERT_TRUE(child.waitForEcho(false));
  child.hangUp();
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(Terminal, PasswordKeysEditByTheEditorsRules) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // typed in turn, with a pause between
    std::string password;
  };
  const Case cases[] = {
      {"Esc alone, a pause, then letters", {"pw\x1b", "abc\r"}, "pwabc"},
      {"Esc alone, a pause, then a character of two bytes",
       {"pw\x1b", "\xc3\xa9x\r"},
       "pw\xc3\xa9x"},
      {"the end-of-file key inside, erasing past it",
       {"abc\x04Z\x17"
        "de\r"},
       "de"},
      {"Backspace takes a whole character", {"caf\xc3\xa9\x7f\r"}, "caf"},
  };
  for (const Case& c : cases) {
    ConsoleChild child(printPassword);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.readUntil("Password: "));
    ASSERT_TRUE(child.waitForEcho(false));
    // The keys come apart, as typed by hand: each group after the wait for a lone Esc is over.
    for (size_t group = 0; group + 1 < c.keys.size(); ++group) {
      ASSERT_TRUE(typeAndSettle(child, c.keys[group], true)) << c.name;
    }
    child.type(c.keys.back());
    int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << " " << status;
    EXPECT_EQ(child.output, "Password: \r\n[" + encodeBase64(c.password) + "]\r\n") << c.name;
  }
}

TEST(Terminal, APasswordQuestionWakesByTimeNotByKeys) {
  // Anyone can read a process's counts of context switches: a read that wakes for each key
  // would give away the length of the password and the rhythm of its keys.
  ConsoleChild child([] {
    promptPassword(processConsole(), "First: ");
    promptPassword(processConsole(), "Second: ");
    return 0;
  });
  ASSERT_TRUE(child.started());
  long counts[2];
  const char* prompts[] = {"First: ", "Second: "};
  const int keys[] = {3, 30};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(child.readUntil(prompts[i]));
    ASSERT_TRUE(child.waitForEcho(false));
    long before = voluntarySwitches(child.pid());
    // The same 600 ms either way, in 30 steps; a key at every step or at every tenth.
    for (int step = 0; step < 30; ++step) {
      if (step % (30 / keys[i]) == 0) child.type("k");
      usleep(20 * 1000);
    }
    counts[i] = voluntarySwitches(child.pid()) - before;
    child.type("\r");
  }
  ASSERT_EQ(child.finish() >> 8, 0);
  EXPECT_GT(counts[0], 5) << "the question wakes at its period";
  EXPECT_LE(std::abs(counts[1] - counts[0]), 8)
      << "3 keys: " << counts[0] << " wake-ups, 30 keys: " << counts[1];
}

TEST(Terminal, WhatIsTypedAfterTheLastAnswerIsLeftForTheShell) {
  ConsoleChild child(printAnswer);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Name: "));
  ASSERT_TRUE(child.waitForEcho(false));
  // In one write, as a paste or a fast typist sends it.
  child.type("no\recho AHEAD\r");
  ASSERT_EQ(child.finish() >> 8, 0);
  EXPECT_EQ(child.output, "Name: no\r\n[no]\r\n");
  EXPECT_TRUE(child.lineModeWithEcho());
  EXPECT_EQ(child.pendingInput(), "echo AHEAD\n");
}

TEST(Terminal, WordKeysMoveByCtrlWsWords) {
  const std::pair<std::string, std::string> cases[] = {
      {"one two three\x1b"
       "b\x1b"
       "bX\x1b[1;5CY\r",
       "one XtwoY three"},
      {"one two\x1b[1;5D\x1b[1;5D<\x1b"
       "f>\r",
       "<one> two"},
  };
  for (const auto& [keys, answer] : cases) {
    ConsoleChild child(printAnswer);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.readUntil("Name: "));
    ASSERT_TRUE(child.waitForEcho(false));
    child.type(keys);
    ASSERT_TRUE(child.readUntil("[" + answer + "]")) << testing::PrintToString(child.output);
    EXPECT_EQ(child.finish() >> 8, 0);
  }
}

TEST(Terminal, ATallAnswerErasedLeavesThePromptAndTheNewAnswerAlone) {
  // A certificate of 2,036 characters is 26 rows of an 80 by 24 window: the rows above the
  // screen cannot be reached, so the prompt and the answer are drawn afresh from the top.
  ConsoleChild child([] {
    struct winsize size = {.ws_row = 24, .ws_col = 80};
    ioctl(STDIN_FILENO, TIOCSWINSZ, &size);
    return printAnswer();
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Name: "));
  ASSERT_TRUE(child.waitForEcho(false));
  const std::string certificate(2036, 'c');
  child.type(certificate);
  ASSERT_TRUE(child.readUntil(certificate));
  size_t drawn = child.output.size();
  child.type("\x15");
  ASSERT_TRUE(child.readUntil("\x1b[H\x1b[JName: "));
  child.type("abc\r");
  ASSERT_TRUE(child.readUntil("[abc]\r\n"));
  EXPECT_EQ(child.finish() >> 8, 0);
  EXPECT_EQ(child.output.substr(drawn), "\x1b[H\x1b[JName: abc\r\n[abc]\r\n");
}

TEST(Terminal, AResizeMidEditDrawsThePromptAndTheAnswerAgain) {
  ConsoleChild child([] {
    struct winsize size = {.ws_row = 24, .ws_col = 100};
    ioctl(STDIN_FILENO, TIOCSWINSZ, &size);
    return printAnswer();
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Name: "));
  ASSERT_TRUE(child.waitForEcho(false));
  const std::string fqdn(255, 'f');
  child.type(fqdn);
  ASSERT_TRUE(child.readUntil(fqdn));
  // The window narrowed to 40 columns, as the operator drags its edge: the kernel tells the
  // foreground process group, and the program asks where the cursor went.
  struct winsize narrow = {.ws_row = 24, .ws_col = 40};
  child.resize(narrow);
  ASSERT_TRUE(child.readUntil("\x1b[6n"));
  // A terminal that keeps its rows: the cursor still on the prompt's third row, clipped.
  child.type("\x1b[3;40R");
  ASSERT_TRUE(child.readUntil("\x1b[1;1H\x1b[JName: " + fqdn))
      << testing::PrintToString(child.output.substr(child.output.size() - 80));
  child.type("\x01X\r");
  ASSERT_TRUE(child.readUntil("[X" + fqdn + "]\r\n"));
  EXPECT_EQ(child.finish() >> 8, 0);
}

}  // namespace
