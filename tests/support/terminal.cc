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
#include "support/wait.h"
#include "text/replace_all.h"

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

void defaultSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
}

}  // namespace

TerminalSession::TerminalSession(const std::function<int()>& body) {
  start([&] { _exit(body()); });
}

ProgramExec::ProgramExec(const TerminalLaunch& launch)
    : argv(launch.wrapper), env(environmentWith(launch.environment)) {
  argv.push_back(kProgram);
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
}

int ProgramExec::exec() {
  std::vector<char*> argp = execArguments(argv), envp = execArguments(env);
  execve(argp[0], argp.data(), envp.data());
  return 127;
}

TerminalSession::TerminalSession(const TerminalLaunch& launch) {
  ProgramExec program(launch);
  start([&] {
    if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(126);
    _exit(program.exec());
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

pid_t TerminalSession::foreground() const { return tcgetpgrp(master_); }

void TerminalSession::type(std::string_view keys) {
  ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void TerminalSession::resize(const winsize& size) const { ioctl(master_, TIOCSWINSZ, &size); }

void TerminalSession::sendSignal(int signal) const { kill(pid_, signal); }

void TerminalSession::signalForeground(int signal) const {
  pid_t group = tcgetpgrp(master_);
  if (group > 0) kill(-group, signal);
}

bool TerminalSession::readUntil(std::string_view text) {
  for (auto end = Clock::now() + kWaitLimit; Clock::now() < end;) {
    if (output.find(text) != std::string::npos) return true;
    pump(50);
  }
  return output.find(text) != std::string::npos;
}

void TerminalSession::drain() {
  while (pump(20)) {
  }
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
  return eventually([&] { return echo() == on; }, kWaitLimit);
}

bool TerminalSession::lineModeWithEcho() const {
  termios settings;
  return currentSettings(&settings) && (settings.c_lflag & (ECHO | ICANON)) == (ECHO | ICANON);
}

int TerminalSession::finish() {
  for (auto end = Clock::now() + kWaitLimit; Clock::now() < end;) {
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

std::string TerminalSession::pendingInput() const {
  termios settings, raw;
  if (tcgetattr(slave_, &settings) != 0) return "(no terminal)";
  // Out of line mode a line still being typed can be read too.
  raw = settings;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(slave_, TCSANOW, &raw);
  std::string pending;
  char buffer[4096];
  for (ssize_t n; (n = read(slave_, buffer, sizeof buffer)) > 0;) pending.append(buffer, n);
  tcsetattr(slave_, TCSANOW, &settings);
  return pending;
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

// A process group of its own in the terminal's foreground; once resumed, the job gets the
// terminal again. Returns 10 when the job ended without stopping, 11 when a signal ended it, 12
// when it could not wait to be resumed.
int asForegroundJob(const std::function<int()>& job, int resume) {
  // Handing the terminal to another process group from the session leader would stop the leader.
  signal(SIGTTOU, SIG_IGN);
  pid_t child = fork();
  if (child == 0) {
    signal(SIGTTOU, SIG_DFL);
    setpgid(0, 0);
    // The job's first read must find the terminal already its own, or it is stopped for reading.
    while (tcgetpgrp(STDIN_FILENO) != getpgrp()) usleep(1000);
    _exit(job());
  }
  setpgid(child, child);
  tcsetpgrp(STDIN_FILENO, child);
  int status;
  waitpid(child, &status, WUNTRACED);
  if (!WIFSTOPPED(status)) return 10;
  constexpr std::string_view kStopped = "stopped\n";
  if (write(STDOUT_FILENO, kStopped.data(), kStopped.size()) < 0) return 12;
  char byte;
  if (read(resume, &byte, 1) != 1) return 12;
  tcsetpgrp(STDIN_FILENO, child);
  kill(-child, SIGCONT);
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 11;
}

// The job's process group has no parent in the session; this process, the session leader, keeps
// no descriptor but the terminal, so a pipe the job writes to ends when the job does.
[[noreturn]] int asOrphanedJob(const std::function<void()>& job) {
  pid_t parent = fork();
  if (parent == 0) {
    setpgid(0, 0);
    // Orphaned once its own parent has gone and it has been handed to another; until then a
    // read would stop the whole group instead of failing.
    pid_t jobParent = getpid();
    if (fork() != 0) _exit(0);
    while (getppid() == jobParent) usleep(1000);
    job();
    _exit(0);
  }
  close_range(3, ~0U, 0);
  waitpid(parent, nullptr, 0);
  pause();
  _exit(0);
}

int inNewSession(const std::function<int()>& job) {
  pid_t child = fork();
  if (child == 0) {
    if (setsid() < 0) _exit(125);
    _exit(job());
  }
  int status;
  if (waitpid(child, &status, 0) != child) return 124;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string onScreen(std::string_view text) { return replaceAll(std::string(text), "\n", "\r\n"); }

}  // namespace test_support
