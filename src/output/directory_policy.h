// Which directories a file may go through: owned by the user, root or the sudo user, and
// writable by nobody else (a sticky directory aside), mode bits and access control list alike.
#pragma once

#include <sys/stat.h>

#include <string>

#include "output/environment.h"
#include "output/outcome.h"

/// The extended attributes that hold a file's access control list and a directory's default one.
inline constexpr char kAccessACL[] = "system.posix_acl_access";
inline constexpr char kDefaultACL[] = "system.posix_acl_default";

/// The refusal of the directory or link at `path` (opened as `fd`, described by `status`) that
/// another user could change under the file; a done outcome when it is safe.
WriteOutcome unsafeDirectory(int fd, const struct stat& status, const std::string& path,
                             const WriteEnvironment& environment);
