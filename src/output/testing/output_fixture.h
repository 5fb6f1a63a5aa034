// A private directory to write into, a fixed clock and the current user, for the tests of the
// writing of files and documents.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "output/environment.h"
#include "output/location.h"
#include "output/outcome.h"
#include "posix/write_all.h"
#include "support/files.h"

namespace output_testing {

namespace fs = std::filesystem;

/// The line the program prints for `outcome`, colour aside.
inline std::string lineOf(const WriteOutcome& outcome) { return outcomeText(outcome) + "\n"; }

/// A user with no account here, to own what "another user" owns.
inline constexpr uid_t kOtherUser = 12345;

/// 5 March 2025, 17:04:09 UTC, the fixture's clock, and the name stamp it gives.
inline constexpr std::time_t kMarch5 = 1741194249;
inline const std::string kStamp = "05-March-2025-17:04:09";

/// The bytes the tests place where a document goes.
inline constexpr std::string_view kBytes = "fqdn: ctl.example.com\nsecret: s3cr3t\n";

/// A fill for placeDocument that writes `bytes`.
inline std::function<bool(int fd)> writing(std::string_view bytes) {
  return [bytes](int fd) { return posix::writeAll(fd, bytes); };
}

/// A fresh directory as the working directory, the umask 022, the clock at kMarch5 and this
/// process's user.
class OutputTest : public testing::Test {
 protected:
  void SetUp() override {
    previousMask_ = umask(022);
    environment_.clock = [] { return kMarch5; };
    environment_.workingDirectory = root_;
    environment_.user = geteuid();
  }
  void TearDown() override { umask(previousMask_); }

  /// The names in `directory`, so a test sees any temporary file left behind.
  static std::set<std::string> names(const std::string& directory) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
      found.insert(entry.path().filename().string());
    }
    return found;
  }

  /// Every path under `directory`, sorted, so two listings compare.
  static std::vector<fs::path> listing(const std::string& directory) {
    std::vector<fs::path> paths = test_support::everythingUnder(directory);
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  /// The failure line of the check before the first question; empty when it passed.
  std::string refusal(const std::string& output) {
    PreparedLocation prepared = prepareOutputLocation(output, environment_);
    return prepared.location ? "" : lineOf(prepared.failure);
  }

  /// Prepares the location of `output` and places `bytes` there as its document, as a run with no
  /// questions in between does; the preparation's failure when it is refused.
  WriteOutcome place(const std::string& output, std::string_view bytes = kBytes) {
    PreparedLocation prepared = prepareOutputLocation(output, environment_);
    if (!prepared.location) return prepared.failure;
    return placeDocument(*prepared.location, environment_, writing(bytes));
  }

  /// The permission bits of `path`, not following a link.
  static mode_t modeOf(const std::string& path) {
    struct stat status;
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
  }

  test_support::TempDir dir_;
  const std::string root_ = dir_.path.string();
  mode_t previousMask_ = 0;
  WriteEnvironment environment_;
};

/// One entry of an access control list, as setxattr takes it in system.posix_acl_*.
struct ACLEntry {
  uint16_t tag;
  uint16_t permissions;
  uint32_t id;
};
/// The entries' tags.
inline constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08,
                          kMask = 0x10, kOther = 0x20;
/// The id of an entry that names no user or group.
inline constexpr uint32_t kNoID = ~0u;

/// Sets the list `attribute` of `path` to `entries`, which must be in the kernel's order (by tag,
/// then id); false where the file system has no such lists.
inline bool setList(const std::string& path, const char* attribute,
                    const std::vector<ACLEntry>& entries) {
  std::string raw(4, '\0');
  const uint32_t version = 2;
  std::memcpy(raw.data(), &version, 4);
  for (const ACLEntry& entry : entries) {
    char bytes[8];
    std::memcpy(bytes, &entry.tag, 2);
    std::memcpy(bytes + 2, &entry.permissions, 2);
    std::memcpy(bytes + 4, &entry.id, 4);
    raw.append(bytes, 8);
  }
  return setxattr(path.c_str(), attribute, raw.data(), raw.size(), 0) == 0;
}

/// Whether `path` carries the list `attribute` (or cannot tell).
inline bool hasList(const std::string& path, const char* attribute) {
  return getxattr(path.c_str(), attribute, nullptr, 0) >= 0 || errno != ENODATA;
}

}  // namespace output_testing
