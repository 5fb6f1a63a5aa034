// A child process on a pseudo-terminal of its own, driven from the test like an operator at a
// keyboard, with the screen read as a person sees it. The test keeps its own handle on the
// terminal's far side to read the terminal's settings from outside.
#pragma once

#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

/// How to start the program on a terminal.
struct TerminalLaunch {
  /// The words after the program's name.
  std::vector<std::string> args;
  /// The working directory of the child; the test's own when empty.
  std::filesystem::path directory;
  /// Changes to the test's own environment, as in `Launch::environment`.
  std::vector<std::string> environment;
  /// Words before the program's own path: a tracer and its options, which then runs the program.
  std::vector<std::string> wrapper;
};

/// A child on a new pseudo-terminal that is its controlling terminal and its three standard
/// streams. The child meets SIGINT, SIGTERM, SIGQUIT, SIGHUP and SIGPIPE with their default
/// actions. A child still running when the session goes is killed.
class TerminalSession {
 public:
  /// Runs `body` in the child; the child exits with the value `body` returns.
  explicit TerminalSession(const std::function<int()>& body);
  /// Runs the built program in the child as `launch` says.
  explicit TerminalSession(const TerminalLaunch& launch);
  /// Kills the child if it still runs, and closes the terminal.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  /// Whether the terminal was made and the child started.
  bool started() const;
  /// The child's process id.
  pid_t pid() const;
  /// The process group in the terminal's foreground: a job the child started runs as its leader,
  /// so this is also that job's process id.
  pid_t foreground() const;

  /// Types `keys` at the terminal, as a person at the keyboard would.
  void type(std::string_view keys);

  /// Gives the terminal the size `size`, as a window dragged to it: the kernel sends SIGWINCH to
  /// the terminal's foreground process group.
  void resize(const winsize& size) const;

  /// Sends `signal` to the child, as another process would.
  void sendSignal(int signal) const;
  /// Sends `signal` to the terminal's foreground process group (a job the child started), as
  /// another process would.
  void signalForeground(int signal) const;

  /// Reads the screen into `output` until `text` has appeared in it; false when it has not after
  /// ten seconds.
  bool readUntil(std::string_view text);

  /// Reads the screen into `output` until nothing has come for 20 ms. A child that writes a lot
  /// (echo of a long paste) waits for the screen to be read before it takes more keys.
  void drain();

  /// The terminal's settings as they were before the child started.
  const termios& initialSettings() const;
  /// The terminal's settings now; false when they cannot be read.
  bool currentSettings(termios* settings) const;
  /// Whether the terminal echoes what is typed.
  bool echo() const;
  /// Waits until the terminal's echo is `on`; false when it is not after ten seconds. Both the
  /// line editor and the password read turn echo off while they read.
  bool waitForEcho(bool on) const;
  /// Whether the terminal is in line mode with echo on, as a shell leaves it for a program.
  bool lineModeWithEcho() const;

  /// Waits for the child to end, reading the screen meanwhile; returns its wait status, or -1
  /// when it has not ended after ten seconds.
  int finish();

  /// Closes the terminal from the test's side, as when the operator's connection drops.
  void hangUp();

  /// What a shell taking the terminal back would read: every byte typed and not yet read by
  /// anyone, a line not ended by Enter included. Takes them, and leaves the settings as found.
  std::string pendingInput() const;

  /// Everything read from the screen so far.
  std::string output;

 private:
  void start(const std::function<void()>& child);
  bool pump(int milliseconds);

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  termios initial_ = {};
  bool finished_ = false;
};

/// In the child of a TerminalSession: runs `job` as a shell runs a foreground command, so that the
/// stop key stops it; once stopped, writes "stopped\n" and continues it after one byte on
/// `resume`. Returns the job's exit status, or 10, 11 or 12 for the failures listed at its code.
int asForegroundJob(const std::function<int()>& job, int resume);

/// In the child of a TerminalSession: runs `job` as an orphaned background job, where every read
/// of the terminal fails with EIO, while this process stays as the operator's shell would. Never
/// returns: it waits until the session kills it.
[[noreturn]] int asOrphanedJob(const std::function<void()>& job);

/// In the child of a TerminalSession: runs `job` in a session of its own, where the terminal is its
/// standard streams but not its controlling terminal (as `setsid -w` runs a command). Returns its
/// exit status, or 128 plus the number of the signal that ended it.
int inNewSession(const std::function<int()>& job);

/// The argument vector and environment of the built program run with `launch`, ready for
/// execve: keeps the strings the pointers point into.
struct ProgramExec {
  /// Prepares the words and the environment of `launch`.
  explicit ProgramExec(const TerminalLaunch& launch);
  /// Replaces the calling process with the program; returns 127 when that fails.
  int exec();

  std::vector<std::string> argv, env;
};

/// Standard output, standard error or the screen of a terminal with every line feed written as
/// the terminal shows it, "\r\n".
std::string onScreen(std::string_view text);

}  // namespace test_support
