// The dialogue on a real pseudo-terminal: colour, echo and signals need the kernel's terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

#include "console/console.h"
#include "console/prompts.h"
#include "pki/base64.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(10);

// A child process on a new pseudo-terminal, driven from the test like an operator at a
// keyboard. The test keeps its own handle on the terminal to read its settings from outside.
class PtyChild {
 public:
  // Runs `body` in the child on the terminal; its result, or 2 for InputEnded, is the exit status.
  explicit PtyChild(const std::function<int()>& body) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      int status = 3;
      try {
        status = body();
      } catch (const InputEnded&) {
        status = 2;
      }
      _exit(status);
    }
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PtyChild() {
    if (!finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    hangUp();
  }
  bool started() const { return pid_ > 0 && slave_ >= 0; }
  pid_t pid() const { return pid_; }
  int slave() const { return slave_; }

  void type(std::string_view keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size()));
  }

  // Reads output until `text` has appeared; false after the timeout.
  bool waitFor(std::string_view text) {
    for (auto end = Clock::now() + kTimeout; Clock::now() < end;) {
      if (output.find(text) != std::string::npos) return true;
      pump(50);
    }
    return false;
  }

  bool echo() {
    struct termios settings;
    return tcgetattr(slave_, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
  }

  // Waits until the terminal's echo flag is `on`; false after the timeout.
  bool waitForEcho(bool on) {
    for (auto end = Clock::now() + kTimeout; Clock::now() < end; usleep(2000)) {
      if (echo() == on) return true;
    }
    return false;
  }

  // Collects the output until none has come for 20 ms.
  void drain() {
    while (pump(20)) {
    }
  }

  // Waits until the terminal is (`on`) or is not in line mode; false after the timeout.
  bool waitForLineMode(bool on) {
    for (auto end = Clock::now() + kTimeout; Clock::now() < end; usleep(2000)) {
      struct termios settings;
      if (tcgetattr(slave_, &settings) == 0 && ((settings.c_lflag & ECHO) != 0) == on) return true;
    }
    return false;
  }

  // Waits for the child to end, collecting its output; returns its wait status, or -1 after the
  // timeout (the child is then killed).
  int finish() {
    for (auto end = Clock::now() + kTimeout; Clock::now() < end;) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        finished_ = true;
        while (master_ >= 0 && pump(0)) {
        }
        return status;
      }
      if (master_ >= 0) {
        pump(20);
      } else {
        usleep(20000);
      }
    }
    return -1;
  }

  // Closes the terminal from the test's side, as when the operator's connection drops.
  void hangUp() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    slave_ = master_ = -1;
  }

  std::string output;

 private:
  bool pump(int milliseconds) {
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output.append(buffer, n);
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  bool finished_ = false;
};

void setVariable(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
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
    char path[] = "/tmp/console_test_XXXXXX";
    int file = mkstemp(path);
    ASSERT_GE(file, 0);
    PtyChild child([&] {
      setVariable("NO_COLOR", c.noColor);
      setVariable("TERM", c.term);
      if (c.redirected) dup2(file, STDOUT_FILENO);
      return promptBool(processConsole(), "Ready?", "help") ? 0 : 1;
    });
    ASSERT_TRUE(child.started());
    child.type("maybe\r");
    ASSERT_TRUE(child.waitFor("maybe"));
    child.type("yes\r");
    int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::stringstream redirected;
    redirected << std::ifstream(path).rdbuf();
    unlink(path);
    close(file);

    const std::string text = c.redirected ? redirected.str() : child.output;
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
  PtyChild child(printPassword);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("Password: "));
  ASSERT_TRUE(child.waitForEcho(false));
  // Backspace arrives as a byte (the terminal's own erase key is DEL) and removes the 'e'.
  child.type("  s3cre\bt pw \r");
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output, "Password: \r\n[" + encodeBase64("s3crt pw") + "]\r\n");
  EXPECT_TRUE(child.echo());
}

TEST(Terminal, ABlankPasswordIsRefusedWithEchoStillOff) {
  PtyChild child(printPassword);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("   \r");
  ASSERT_TRUE(child.waitFor("valid password."));
  ASSERT_TRUE(child.waitFor("Password: \x1b"));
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
    PtyChild child([] {
      struct rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      return printPassword();
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitFor("Password: "));
    ASSERT_TRUE(child.waitForEcho(false));
    child.type("half");
    if (c.key != nullptr) {
      child.type(c.key);
    } else {
      kill(child.pid(), c.signal);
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
  PtyChild child([&] {
    signal(SIGTTOU, SIG_IGN);
    pid_t job = fork();
    if (job == 0) {
      signal(SIGTTOU, SIG_DFL);
      setpgid(0, 0);
      while (tcgetpgrp(STDIN_FILENO) != getpgrp()) usleep(1000);
      return printPassword();
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    int status;
    waitpid(job, &status, WUNTRACED);
    if (!WIFSTOPPED(status)) return 10;
    write(STDOUT_FILENO, "stopped\n", 8);
    char byte;
    read(go[0], &byte, 1);
    kill(-job, SIGCONT);
    waitpid(job, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 11;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("Password: "));
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("\x1a");
  ASSERT_TRUE(child.waitFor("stopped"));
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

bool lineModeWithEcho(int fd) {
  struct termios settings;
  return tcgetattr(fd, &settings) == 0 && (settings.c_lflag & (ECHO | ICANON)) == (ECHO | ICANON);
}

TEST(Terminal, EditingKeysNeverReachTheAnswer) {
  std::string paste;
  while (paste.size() < 64 * 1024) paste += "MIIJQgIBADANBgkqhkiG9w0BAQEFAASCCSwwggkoAgEAAoICAQC7";
  const std::pair<std::string, std::string> cases[] = {
      {"prod-eks\x1b[D\x1b[C\x1b[1~\r", "prod-eks"},
      {"ac\x1b[Db\x1b[F!\r", "abc!"},
      {"caf\xc3\xa9\x7f\xc3\xa9\r", "caf\xc3\xa9"},
      {"junk\x15\x1bOPgood\r", "good"},
      {paste + "\r", paste},
  };
  for (const auto& [keys, answer] : cases) {
    PtyChild child(printAnswer);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitFor("Name: "));
    ASSERT_TRUE(child.waitForLineMode(false));
    // Line mode would hold at most 4095 bytes of a line: the paste needs the editor's mode.
    for (size_t at = 0; at < keys.size(); at += 1024) {
      child.type(keys.substr(at, 1024));
      // The echo must be read as it comes, or the child waits to write it.
      child.drain();
    }
    ASSERT_TRUE(child.waitFor("[" + answer + "]\r\n"))
        << testing::PrintToString(keys.substr(0, 40)) << " " << child.output.size();
    int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(lineModeWithEcho(child.slave()));
  }
  PtyChild typing(printAnswer);
  ASSERT_TRUE(typing.started());
  ASSERT_TRUE(typing.waitFor("Name: "));
  ASSERT_TRUE(typing.waitForLineMode(false));
  typing.type("ctl.example.com\r");
  ASSERT_EQ(typing.finish() >> 8, 0);
  EXPECT_EQ(typing.output, "Name: ctl.example.com\r\n[ctl.example.com]\r\n")
      << "typing at the end draws just what the kernel's echo would";
}

TEST(Terminal, TheEndOfFileKeyEndsOneQuestion) {
  PtyChild child([] {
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
  ASSERT_TRUE(child.waitFor("(default: small): "));
  ASSERT_TRUE(child.waitForLineMode(false));
  child.type("\x04");
  ASSERT_TRUE(child.waitFor("[small]"));
  ASSERT_TRUE(child.waitFor("Name: "));
  ASSERT_TRUE(child.waitForLineMode(false));
  // On a line that is not empty the key deletes under the cursor.
  child.type("nxamed\x01\x06\x04\r");
  ASSERT_TRUE(child.waitFor("[named]"));
  ASSERT_TRUE(child.waitFor("Again: "));
  ASSERT_TRUE(child.waitForLineMode(false));
  child.type("\x04");
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2) << "without a default the end-of-file key ends the input";
}

TEST(Terminal, SecretAnswersAreNotDrawn) {
  PtyChild child([] {
    Console& console = processConsole();
    std::string key = promptSecret(console, "Key: ", "help");
    console.print(std::to_string(key.size()) + "\n");
    return 0;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("Key: "));
  ASSERT_TRUE(child.waitForLineMode(false));
  child.type("s3cr3t-key\x1b[D\x7f\r");
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output, "Key: \r\n9\r\n");
}

TEST(Terminal, APasswordTypedAheadIsNeitherShownNorTaken) {
  PtyChild child([] {
    Console& console = processConsole();
    console.print("Name: ");
    std::string name;
    console.readWord(&name);
    std::string password = promptPassword(console, "Password: ");
    console.print("[" + name + " " + password + "]\n");
    return 0;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("Name: "));
  ASSERT_TRUE(child.waitForLineMode(false));
  child.type("ops\rpasted-pw\r");
  ASSERT_TRUE(child.waitFor("Password: "));
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("pw\r");
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output.find("pasted"), std::string::npos) << testing::PrintToString(child.output);
  EXPECT_NE(child.output.find("[ops cHc=]"), std::string::npos)
      << testing::PrintToString(child.output);
}

TEST(Terminal, EverySignalThatEndsTheProgramLeavesTheTerminalAsItWas) {
  const int signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                         SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                         SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (bool password : {false, true}) {
    for (int signal : signals) {
      PtyChild child([password] {
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        return password ? printPassword() : printAnswer();
      });
      ASSERT_TRUE(child.started());
      ASSERT_TRUE(child.waitFor(password ? "Password: " : "Name: "));
      ASSERT_TRUE(child.waitForLineMode(false)) << strsignal(signal);
      child.type("half");
      kill(child.pid(), signal);
      int status = child.finish();
      ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signal) << " " << status;
      EXPECT_EQ(WTERMSIG(status), signal) << strsignal(signal);
      EXPECT_TRUE(lineModeWithEcho(child.slave()))
          << strsignal(signal) << (password ? " at the password" : " at the editor");
    }
  }
}

TEST(Terminal, AStoppedReadDrawsItsLineAgainWhenContinued) {
  for (bool password : {false, true}) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    PtyChild child([&] {
      signal(SIGTTOU, SIG_IGN);
      pid_t job = fork();
      if (job == 0) {
        signal(SIGTTOU, SIG_DFL);
        setpgid(0, 0);
        while (tcgetpgrp(STDIN_FILENO) != getpgrp()) usleep(1000);
        return password ? printPassword() : printAnswer();
      }
      setpgid(job, job);
      tcsetpgrp(STDIN_FILENO, job);
      int status;
      waitpid(job, &status, WUNTRACED);
      if (!WIFSTOPPED(status)) return 10;
      write(STDOUT_FILENO, "stopped\n", 8);
      char byte;
      read(go[0], &byte, 1);
      tcsetpgrp(STDIN_FILENO, job);
      kill(-job, SIGCONT);
      waitpid(job, &status, 0);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 11;
    });
    ASSERT_TRUE(child.started());
    const std::string prompt = password ? "Password: " : "Name: ";
    ASSERT_TRUE(child.waitFor(prompt));
    ASSERT_TRUE(child.waitForLineMode(false));
    // The suspend key flushes what the kernel holds: the editor must have read the keys first.
    // The password's half line is in the kernel's hands, and goes.
    child.type("typed");
    if (!password) ASSERT_TRUE(child.waitFor(prompt + "typed"));
    child.type("\x1a");
    ASSERT_TRUE(child.waitFor("stopped"));
    EXPECT_TRUE(lineModeWithEcho(child.slave()));
    ASSERT_EQ(write(go[1], "g", 1), 1);
    const std::string redrawn = password ? "\r" + prompt : "\r\x1b[J" + prompt + "typed";
    ASSERT_TRUE(child.waitFor("stopped\r\n" + redrawn)) << testing::PrintToString(child.output);
    ASSERT_TRUE(child.waitForLineMode(false));
    child.type("-more\r");
    int status = child.finish();
    close(go[0]);
    close(go[1]);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string answer = password ? "[" + encodeBase64("-more") + "]" : "[typed-more]";
    EXPECT_NE(child.output.find(answer), std::string::npos) << testing::PrintToString(child.output);
    EXPECT_TRUE(lineModeWithEcho(child.slave()));
  }
}

TEST(Terminal, AReadInAnOrphanedBackgroundJobEndsAtOnce) {
  // The job's parent has gone and it is not in the foreground: every read fails with EIO.
  for (bool password : {false, true}) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    PtyChild child([&] {
      // The session leader stays, as the operator's shell does; the job's own parent goes, and
      // leaves its process group (in the background) orphaned.
      pid_t parent = fork();
      if (parent == 0) {
        setpgid(0, 0);
        // Until the job's own parent has gone, a read stops the whole group instead of failing.
        pid_t jobParent = getpid();
        if (fork() != 0) _exit(0);
        while (getppid() == jobParent) usleep(1000);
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
        write(report[1], line.data(), line.size());
        _exit(0);
      }
      close(report[1]);
      waitpid(parent, nullptr, 0);
      pause();
      return 0;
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
  PtyChild child([] {
    signal(SIGHUP, SIG_IGN);
    return printPassword();
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("Password: "));
  ASSERT_TRUE(child.waitForEcho(false));
  child.hangUp();
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
