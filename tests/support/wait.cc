/*
 * Polls for the effects of other processes: eventually retries a condition until a deadline. The
 * /proc counters give the numbers that wokenSince and readSince compare with an earlier baseline.
 */
#include "support/wait.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>

namespace test_support {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  // Sleeps 5 ms between tries; the call after the loop lets a condition met right at the deadline
  // still count.
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
       usleep(5'000)) {
    if (condition()) return true;
  }
  return condition();
}

namespace {

// The number after `label` on its line of /proc/PID/`file`; -1 when it cannot be read.
long procCounter(pid_t pid, const char* file, std::string_view label) {
  std::ifstream counters("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(counters, line);) {
    // stol skips the whitespace after the label; a file that cannot be opened reads as no lines
    // and gives -1.
    if (line.starts_with(label)) return std::stol(line.substr(label.size()));
  }
  return -1;
}

}  // namespace

long voluntarySwitches(pid_t pid) { return procCounter(pid, "status", "voluntary_ctxt_switches:"); }

bool wokenSince(pid_t pid, long before, long wakes, std::chrono::milliseconds limit) {
  return eventually([&] { return voluntarySwitches(pid) >= before + wakes; }, limit);
}

long bytesRead(pid_t pid) { return procCounter(pid, "io", "rchar:"); }

bool readSince(pid_t pid, long before, size_t count, std::chrono::milliseconds limit) {
  // A baseline of -1 fails at once instead of waiting out the limit.
  return before >= 0 &&
         eventually([&] { return bytesRead(pid) >= before + static_cast<long>(count); }, limit);
}

}  // namespace test_support
