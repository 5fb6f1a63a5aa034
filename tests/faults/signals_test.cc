// Signals in a pseudo-terminal: SIGINT typed as the interrupt key and SIGTERM sent by another
// process, at a normal prompt and at the password prompt (where echo is off). The program ends by
// that signal, the terminal's settings are what they were before it started, and no document
// exists.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "run.h"
#include "scripts.h"

namespace faults {
namespace {

using interview_testing::TempDir;

constexpr char kFqdnPrompt[] = "Provide a fully qualified domain name (FQDN) for the controller : ";
constexpr char kPasswordPrompt[] = "Provide the ops console user password : ";

// Reads the program's output until `text` has arrived; false after ten seconds without it.
bool readUntil(int master, std::string& transcript, std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (transcript.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd fd = {master, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[1024];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    transcript.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

bool echoIsOff(int fd) {
  termios settings;
  return tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ECHO) == 0;
}

// Waits for the child, draining the terminal meanwhile; false after ten seconds.
bool waitFor(pid_t pid, int master, int* status) {
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    char buffer[1024];
    while (read(master, buffer, sizeof buffer) > 0) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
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
  const std::string out = (dir.path / "out").string();

  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  std::vector<std::string> argv = {SETUPSMITH_PROGRAM, "baremetal", "-u", "-o", out};
  std::vector<std::string> env = environmentWith({"TERM=xterm"});
  std::vector<char*> argp, envp;
  for (std::string& s : argv) argp.push_back(s.data());
  for (std::string& s : env) envp.push_back(s.data());
  argp.push_back(nullptr);
  envp.push_back(nullptr);

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    close(slave);
    for (int signal : {SIGINT, SIGTERM}) ::signal(signal, SIG_DFL);
    if (chdir(dir.path.c_str()) != 0) _exit(126);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  fcntl(master, F_SETFL, O_NONBLOCK);

  std::string transcript;
  auto type = [&](std::string_view text) {
    ASSERT_EQ(write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  };
  EXPECT_TRUE(readUntil(master, transcript, kFqdnPrompt)) << transcript;
  if (c.atPassword) {
    type("ctl.example.com\r");
    type("ops@example.com\r");
    EXPECT_TRUE(readUntil(master, transcript, kPasswordPrompt)) << transcript;
    for (int i = 0; i < 1000 && !echoIsOff(slave); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(echoIsOff(slave));
    type("half a passw");
  } else {
    type("ctl.exa");
  }
  if (c.typed) {
    type(std::string(1, static_cast<char>(before.c_cc[VINTR])));
  } else {
    kill(pid, c.signal);
  }

  int status = 0;
  bool ended = waitFor(pid, master, &status);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  termios after;
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  close(master);
  close(slave);

  ASSERT_TRUE(ended) << "the program did not end: " << transcript;
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), c.signal);
  EXPECT_TRUE(sameSettings(before, after));
  EXPECT_TRUE(everythingUnder(dir.path).empty());
}

INSTANTIATE_TEST_SUITE_P(AtPrompts, Signals,
                         testing::Values(SignalCase{"InterruptKeyAtQuestion", SIGINT, true, false},
                                         SignalCase{"TermAtQuestion", SIGTERM, false, false},
                                         SignalCase{"InterruptKeyAtPassword", SIGINT, true, true},
                                         SignalCase{"TermAtPassword", SIGTERM, false, true}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace faults
