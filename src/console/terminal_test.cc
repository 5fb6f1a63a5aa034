// The dialogue on a real pseudo-terminal: colour, echo and signals need the kernel's terminal.
#include "support/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "console/console.h"
#include "console/prompts.h"
#include "pki/base64.h"
#include "support/files.h"

namespace {

using test_support::TerminalSession;

// `body` as the child of a terminal session: its result is the exit status, and the end of input
// ends it with status 2.
std::function<int()> onTerminal(std::function<int()> body) {
  return [body] {
    try {
      return body();
    } catch (const InputEnded&) {
      return 2;
    }
  };
}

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
    test_support::TempDir dir;
    const std::string path = (dir.path / "redirected").string();
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(file, 0);
    TerminalSession child(onTerminal([&] {
      setVariable("NO_COLOR", c.noColor);
      setVariable("TERM", c.term);
      if (c.redirected) dup2(file, STDOUT_FILENO);
      return promptBool(processConsole(), "Ready?", "help") ? 0 : 1;
    }));
    ASSERT_TRUE(child.started());
    child.type("maybe\r");
    ASSERT_TRUE(child.readUntil("maybe"));
    child.type("yes\r");
    int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::stringstream redirected;
    redirected << std::ifstream(path).rdbuf();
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
  TerminalSession child(onTerminal(printPassword));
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
  TerminalSession child(onTerminal(printPassword));
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitForEcho(false));
  child.type("   \r");
  ASSERT_TRUE(child.readUntil("valid password."));
  ASSERT_TRUE(child.readUntil("Password: \x1b"));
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
    TerminalSession child(onTerminal([] {
      struct rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      return printPassword();
    }));
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.readUntil("Password: "));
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
  TerminalSession child(onTerminal([&] {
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
  }));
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

TEST(Terminal, AHungUpTerminalEndsThePasswordPrompt) {
  // With hang-ups ignored (nohup) the read keeps returning nothing; the prompt must end the
  // input rather than spin on the dead terminal.
  TerminalSession child(onTerminal([] {
    signal(SIGHUP, SIG_IGN);
    return printPassword();
  }));
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("Password: "));
  ASSERT_TRUE(child.waitForEcho(false));
  child.hangUp();
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
