#include "support/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>

#include "support/files.h"
#include "support/run.h"

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(10);

void defaultSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
}

}  // namespace

TerminalSession::TerminalSession(const std::function<int()>& body) {
  start([&] { _exit(body()); });
}

TerminalSession::TerminalSession(const TerminalLaunch& launch) {
  std::vector<std::string> argv = {kProgram};
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> env = environmentWith(launch.environment);
  std::vector<char*> argp = execArguments(argv), envp = execArguments(env);
  start([&] {
    if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(126);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  });
}

void TerminalSession::start(const std::function<void()>& child) {
  if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &initial_);
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    // A new session with the terminal as its controlling terminal and standard streams.
    if (login_tty(slave_) != 0) _exit(125);
    defaultSignals();
    child();
    _exit(124);
  }
}

TerminalSession::~TerminalSession() {
  if (pid_ > 0 && !finished_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  hangUp();
}

bool TerminalSession::started() const { return pid_ > 0 && master_ >= 0 && slave_ >= 0; }

pid_t TerminalSession::pid() const { return pid_; }

void TerminalSession::type(std::string_view keys) {
  ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

bool TerminalSession::readUntil(std::string_view text) {
  for (auto end = Clock::now() + kTimeout; Clock::now() < end;) {
    if (output.find(text) != std::string::npos) return true;
    pump(50);
  }
  return output.find(text) != std::string::npos;
}

const termios& TerminalSession::initialSettings() const { return initial_; }

bool TerminalSession::currentSettings(termios* settings) const {
  return tcgetattr(slave_, settings) == 0;
}

bool TerminalSession::echo() const {
  termios settings;
  return currentSettings(&settings) && (settings.c_lflag & ECHO) != 0;
}

bool TerminalSession::waitForEcho(bool on) const {
  for (auto end = Clock::now() + kTimeout; Clock::now() < end; usleep(2000)) {
    if (echo() == on) return true;
  }
  return false;
}

int TerminalSession::finish() {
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

void TerminalSession::hangUp() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  slave_ = master_ = -1;
}

bool TerminalSession::pump(int milliseconds) {
  pollfd p = {master_, POLLIN, 0};
  if (poll(&p, 1, milliseconds) <= 0) return false;
  char buffer[4096];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output.append(buffer, static_cast<size_t>(n));
  return true;
}

std::string onScreen(std::string_view text) { return replaceAll(std::string(text), "\n", "\r\n"); }

}  // namespace test_support
