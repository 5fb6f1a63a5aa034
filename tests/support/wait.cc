#include "support/wait.h"

#include <unistd.h>

#include <fstream>
#include <string>

namespace test_support {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
       usleep(5'000)) {
    if (condition()) return true;
  }
  return condition();
}

long voluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
  }
  return -1;
}

bool wokenSince(pid_t pid, long before, long wakes, std::chrono::milliseconds limit) {
  return eventually([&] { return voluntarySwitches(pid) >= before + wakes; }, limit);
}

long bytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(io, line);) {
    if (line.starts_with("rchar:")) return std::stol(line.substr(6));
  }
  return -1;
}

bool readSince(pid_t pid, long before, size_t count, std::chrono::milliseconds limit) {
  return before >= 0 &&
         eventually([&] { return bytesRead(pid) >= before + static_cast<long>(count); }, limit);
}

}  // namespace test_support
