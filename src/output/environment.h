// The clock, working directory and users a write depends on, so tests can fix them.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>

/// The clock, working directory and users a write uses.
struct WriteEnvironment {
  /// The clock, in seconds since the epoch; read once, when a document's write starts.
  std::function<std::time_t()> clock;
  /// The absolute working directory; empty when it cannot be determined.
  std::string workingDirectory;
  /// getcwd's error number when `workingDirectory` is empty.
  int workingDirectoryError = 0;
  /// The user the program acts as (its effective user ID); directories it owns are safe.
  uid_t user = 0;
  /// The user sudo runs the program for (SUDO_UID), whose directories are safe too.
  std::optional<uid_t> sudoUser;
  /// Whether `group` is a user private group of `owner`, whose group write is then no other
  /// user's. Empty: no group is.
  std::function<bool(gid_t group, uid_t owner)> privateGroup;
  /// Called once the file's directory is open and checked, before anything is made in it; tests
  /// swap directories here to show that the write stays where the check was made.
  std::function<void()> directoryHeld;
};

/// The environment of this process: the system clock, the working directory, the effective user,
/// SUDO_UID (when it is a number) and the system's group database.
WriteEnvironment processWriteEnvironment();
