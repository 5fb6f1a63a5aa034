// Running the built program as a child process for the fault tests: answers on a pipe, both
// output streams collected, and the child's exit and peak memory as the kernel reports them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace faults {

/// How to start the program.
struct Launch {
  /// The words after the program's name.
  std::vector<std::string> args;
  /// Written to standard input, which is then closed.
  std::string input;
  /// The working directory of the child.
  std::filesystem::path directory;
  /// Entries added to the test's own environment ("NAME=value"; a later one wins).
  std::vector<std::string> environment;
  /// Runs in the child between fork and exec; it may only make system calls.
  std::function<void()> beforeExec;
  /// Starts the program through a launcher that reports its peak memory.
  bool measurePeak = false;
};

/// How the program ended.
struct Ending {
  /// The exit status, or -1 when a signal ended the program.
  int status = -1;
  /// The signal that ended the program, or 0.
  int signal = 0;
  /// Everything written to standard output.
  std::string out;
  /// Everything written to standard error.
  std::string err;
  /// With `measurePeak`, the program's peak resident set size in kibibytes, as wait4 reports
  /// it to the launcher; 0 otherwise.
  long peakKiB = 0;
};

/// Runs the program with `launch` and waits for it; standard output and standard error are
/// separate pipes. Fails the current test (and returns what it has) when the program does not
/// end within two minutes.
Ending run(const Launch& launch);

/// The environment of this process with `extra` added, ready for execve.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra);

/// Every path under `directory`, directories included, in no particular order.
std::vector<std::filesystem::path> everythingUnder(const std::filesystem::path& directory);

}  // namespace faults
