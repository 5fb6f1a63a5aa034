#include "output/directory_policy.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

bool trusted(uid_t owner, const WriteEnvironment& environment) {
  return owner == 0 || owner == environment.user || owner == environment.sudoUser;
}

// One entry of a POSIX access control list, as the kernel keeps it in the extended attribute
// system.posix_acl_access (after a 4-byte version): tag, permissions, and the user's or group's id.
struct ACLEntry {
  uint16_t tag;
  uint16_t permissions;
  uint32_t id;
};
constexpr uint16_t kACLUser = 0x02;
constexpr uint16_t kACLGroupObj = 0x04;
constexpr uint16_t kACLGroup = 0x08;
constexpr uint16_t kACLMask = 0x10;
constexpr uint16_t kACLWrite = 0x02;

// The access control list of the directory `fd` (O_PATH): its entries, none when it has no list
// beyond the mode bits (or the file system has none), or nullopt when it cannot be read.
std::optional<std::vector<ACLEntry>> accessControlList(int fd) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::vector<ACLEntry> entries;
  std::string raw(4096, '\0');
  for (;;) {
    ssize_t size = getxattr(path.c_str(), kAccessACL, raw.data(), raw.size());
    if (size >= 0) {
      raw.resize(static_cast<size_t>(size));
      break;
    }
    if (errno == ENODATA || errno == ENOTSUP) return entries;
    if (errno != ERANGE) return std::nullopt;
    raw.resize(raw.size() * 2);
  }
  if (raw.size() < 4 || (raw.size() - 4) % 8 != 0) return std::nullopt;
  for (size_t at = 4; at < raw.size(); at += 8) {
    ACLEntry entry;
    std::memcpy(&entry.tag, raw.data() + at, 2);
    std::memcpy(&entry.permissions, raw.data() + at + 2, 2);
    std::memcpy(&entry.id, raw.data() + at + 4, 4);
    entries.push_back(entry);
  }
  return entries;
}

std::string groupWritable(gid_t group) {
  return "is writable by its group (gid " + std::to_string(group) + "); choose a private directory";
}

// Why another user may write the directory `fd` (described by `status`, neither sticky nor
// writable by everyone) through its group bits or its access control list, as the kernel's access
// check decides: empty when nobody may. Without a list the group bits are the owning group's; with
// one they are its mask, and each entry grants what both it and the mask allow.
std::string writableThroughGroupOrList(int fd, const struct stat& status,
                                       const WriteEnvironment& environment) {
  auto privateGroup = [&](gid_t group) {
    return environment.privateGroup && environment.privateGroup(group, status.st_uid);
  };
  std::optional<std::vector<ACLEntry>> entries = accessControlList(fd);
  if (!entries)
    return "is writable by other users through its access control list, which cannot "
           "be read; choose a private directory";
  if (entries->empty()) {
    if ((status.st_mode & S_IWGRP) && !privateGroup(status.st_gid)) {
      return groupWritable(status.st_gid);
    }
    return {};
  }
  uint16_t mask = 07;
  for (const ACLEntry& entry : *entries) {
    if (entry.tag == kACLMask) mask = entry.permissions;
  }
  for (const ACLEntry& entry : *entries) {
    if (!(entry.permissions & mask & kACLWrite)) continue;
    const std::string id = std::to_string(entry.id);
    switch (entry.tag) {
      case kACLUser:
        // The owner's own entry, or root's, gives nobody else anything.
        if (entry.id == status.st_uid || entry.id == 0) break;
        return "is writable by other users through its access control list (user:" + id +
               "); choose a private directory";
      case kACLGroup:
        if (privateGroup(entry.id)) break;
        return "is writable by other users through its access control list (group:" + id +
               "); choose a private directory";
      case kACLGroupObj:
        if (!privateGroup(status.st_gid)) return groupWritable(status.st_gid);
        break;
    }
  }
  return {};
}

}  // namespace

WriteOutcome unsafeDirectory(int fd, const struct stat& status, const std::string& path,
                             const WriteEnvironment& environment) {
  if (S_ISLNK(status.st_mode)) {
    if (trusted(status.st_uid, environment)) return {};
    return refusedAt(path, "is a symbolic link owned by another user (uid " +
                               std::to_string(status.st_uid) + "); choose a path of your own");
  }
  // Sticky, as /tmp is, others may add names but not replace ours.
  const bool sticky = status.st_mode & S_ISVTX;
  if ((status.st_mode & S_IWOTH) && !sticky) {
    return refusedAt(path, "is writable by other users; choose a private directory");
  }
  if (!sticky) {
    if (std::string reason = writableThroughGroupOrList(fd, status, environment); !reason.empty()) {
      return refusedAt(path, std::move(reason));
    }
  }
  if (!trusted(status.st_uid, environment)) {
    return refusedAt(path, "is owned by another user (uid " + std::to_string(status.st_uid) +
                               "); choose a directory of your own");
  }
  return {};
}
