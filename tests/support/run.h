// Running the built program as a child process, answers on a pipe, both output streams
// collected, and the child's exit (and, on request, its peak memory) as the kernel reports them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

/// The built program.
extern const char* const kProgram;

/// How to start the program.
struct Launch {
  /// The words after the program's name.
  std::vector<std::string> args;
  /// Written to standard input, which is then closed.
  std::string input;
  /// The working directory of the child; the test's own when empty.
  std::filesystem::path directory;
  /// Changes to the test's own environment, in order: "NAME=value" adds or replaces NAME, a bare
  /// "NAME" removes it.
  std::vector<std::string> environment;
  /// Runs in the child between fork and exec; it may only make system calls.
  std::function<void()> beforeExec;
  /// The file executed; the program when empty.
  std::string program;
  /// The child's argv[0]; `program` when empty.
  std::string argv0;
  /// Standard error goes into the pipe of standard output, so that `Ending::out` keeps the two
  /// streams interleaved as written, and `Ending::err` stays empty.
  bool sharedPipe = false;
  /// A launcher that starts the program and reports its peak resident set size in kibibytes on
  /// its descriptor 3; none when empty.
  std::string peakLauncher;
};

/// How the program ended.
struct Ending {
  /// The exit status, or -1 when a signal ended the program or it did not end in time.
  int status = -1;
  /// The signal that ended the program, or 0.
  int signal = 0;
  /// Everything written to standard output (and standard error, with `sharedPipe`).
  std::string out;
  /// Everything written to standard error, without `sharedPipe`.
  std::string err;
  /// With a `peakLauncher`, the program's peak resident set size in kibibytes; 0 otherwise.
  long peakKiB = 0;
};

/// Runs `launch` and waits for it. Fails the current test (and returns what it has) when the
/// program does not end within two minutes.
Ending run(const Launch& launch);

/// The environment of this process changed by `changes` (as `Launch::environment`), ready for
/// execve.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

/// Pointers to the strings of `strings` followed by a null pointer, for execve; valid while
/// `strings` is unchanged.
std::vector<char*> execArguments(std::vector<std::string>& strings);

}  // namespace test_support
