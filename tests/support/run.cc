/*
 * Runs the built program, or another, as a child process with its stdin, stdout and stderr on
 * pipes. One poll loop feeds launch.input and collects both outputs. The child is then reaped, and
 * the loop reports its exit status or terminating signal. When a peak launcher wraps the program,
 * the loop also reports the number that launcher writes to descriptor 3. environmentWith and
 * execArguments build the null-terminated arrays that execve takes.
 */
#include "support/run.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace test_support {
namespace {

std::string_view nameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

const char* const kProgram = SETUPSMITH_PROGRAM;

std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const std::string& change : changes) {
    // Each change removes every inherited entry with the same name. A change without '=' only
    // removes, so "HOME" unsets HOME, while "HOME=/x" replaces it.
    std::erase_if(env, [&](const std::string& entry) { return nameOf(entry) == nameOf(change); });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

// The pointers point into strings, so strings must stay unchanged and alive until execve; the
// trailing nullptr ends the array as execve requires.
std::vector<char*> execArguments(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

Ending run(const Launch& launch) {
  int in[2], out[2], err[2], peak[2];
  // O_CLOEXEC keeps the parent's ends out of the program; dup2 clears the flag on the copies the
  // child places on 0 to 3.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 ||
      pipe2(peak, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  const std::string program = launch.program.empty() ? kProgram : launch.program;
  std::vector<std::string> argv = {launch.argv0.empty() ? program : launch.argv0};
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  std::string file = program;
  if (!launch.peakLauncher.empty()) {
    // With a launcher, argv becomes {launcher, argv0 or program, args...}, and the launcher is the
    // file executed.
    argv.insert(argv.begin(), launch.peakLauncher);
    file = launch.peakLauncher;
  }
  std::vector<std::string> env = environmentWith(launch.environment);
  std::vector<char*> argp = execArguments(argv), envp = execArguments(env);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    // With sharedPipe, stderr goes into the stdout pipe, so both interleave in ending.out and
    // ending.err stays empty.
    dup2(launch.sharedPipe ? out[1] : err[1], 2);
    if (!launch.peakLauncher.empty()) dup2(peak[1], 3);
    // The program must meet the signals with their default actions, as from a shell.
    for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGXFSZ}) ::signal(signal, SIG_DFL);
    // As a shell does, 126 reports a failed chdir and 127 a failed execve, through ending.status.
    if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(126);
    if (launch.beforeExec) launch.beforeExec();
    execve(file.c_str(), argp.data(), envp.data());
    _exit(127);
  }
  // The parent must drop the child's ends, or its own open write ends would keep the reads from
  // ever seeing end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  close(peak[1]);
  // A program that stops reading early must not end this process when its answers are written.
  signal(SIGPIPE, SIG_IGN);
  // Non-blocking, so a program that is not reading cannot stall the loop; a partial write waits
  // for the next POLLOUT.
  fcntl(in[1], F_SETFL, O_NONBLOCK);

  Ending ending;
  size_t written = 0;
  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
  std::string* sinks[2] = {&ending.out, &ending.err};
  if (launch.input.empty()) {
    // Closing stdin at once gives the program end of file, and fd -1 makes poll skip the slot.
    close(in[1]);
    fds[2].fd = -1;
  }
  bool late = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << file << " did not end within two minutes";
      kill(pid, SIGKILL);
      late = true;
      break;
    }
    // The one-second timeout lets the deadline be checked while the program is silent; a timeout
    // or EINTR just retries.
    if (poll(fds, 3, 1000) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      ssize_t n = write(in[1], launch.input.data() + written, launch.input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // The program may stop reading (and exit) before taking every answer.
      if (written == launch.input.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        close(in[1]);
        fds[2].fd = -1;
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (fds[i].fd >= 0) close(fds[i].fd);
  }

  int status = 0;
  waitpid(pid, &status, 0);
  char report[32] = {};
  // Read after the child has exited; atol stops at the first non-digit. Without a launcher,
  // peak[1] is already closed, so the read returns 0 and peakKiB keeps its default.
  if (read(peak[0], report, sizeof report - 1) > 0) ending.peakKiB = std::atol(report);
  close(peak[0]);
  // After a timeout, the SIGKILL ending is not reported, so status and signal keep their defaults.
  if (late) return ending;
  if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  return ending;
}

}  // namespace test_support
