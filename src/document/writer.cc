#include "document/writer.h"

#include <fcntl.h>
#include <grp.h>
#include <gshadow.h>
#include <limits.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <random>
#include <utility>

#include "document/document_path.h"
#include "document/render.h"
#include "posix/signals.h"
#include "posix/write_all.h"
#include "text/escape.h"

namespace {

// The operation named when no file can be made in the document's directory. The temporary
// file's random name would mean nothing to the operator, and the check before the interview
// must be able to report the very same failure.
constexpr char kCreateIn[] = "create a file in";
// As many symbolic links as the kernel itself follows in one lookup.
constexpr int kLinkLimit = 40;

WriteOutcome failure(WriteStep step, std::string_view operation, std::string_view path, int error) {
  return {step, std::string(operation), std::string(path), error, {}};
}

WriteOutcome refused(const std::string& path, std::string reason) {
  return {WriteStep::kDirectory, {}, path, 0, std::move(reason)};
}

using posix::Descriptor;

std::string joinPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path != "/") path += '/';
  path += name;
  return path;
}

std::string parentPath(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

bool trusted(uid_t owner, const WriteEnvironment& environment) {
  return owner == 0 || owner == environment.user || owner == environment.sudoUser;
}

// One entry of a POSIX access control list, as the kernel keeps it in the extended attribute
// system.posix_acl_access (after a 4-byte version): tag, permissions, and the user's or group's id.
struct AclEntry {
  uint16_t tag;
  uint16_t permissions;
  uint32_t id;
};
constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";
constexpr uint16_t kAclUser = 0x02;
constexpr uint16_t kAclGroupObj = 0x04;
constexpr uint16_t kAclGroup = 0x08;
constexpr uint16_t kAclMask = 0x10;
constexpr uint16_t kAclWrite = 0x02;

// The access control list of the directory `fd` (O_PATH): its entries, none when it has no list
// beyond the mode bits (or the file system has none), or nullopt when it cannot be read.
std::optional<std::vector<AclEntry>> accessControlList(int fd) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::vector<AclEntry> entries;
  std::string raw(4096, '\0');
  for (;;) {
    ssize_t size = getxattr(path.c_str(), kAccessAcl, raw.data(), raw.size());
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
    AclEntry entry;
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
  std::optional<std::vector<AclEntry>> entries = accessControlList(fd);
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
  for (const AclEntry& entry : *entries) {
    if (entry.tag == kAclMask) mask = entry.permissions;
  }
  for (const AclEntry& entry : *entries) {
    if (!(entry.permissions & mask & kAclWrite)) continue;
    const std::string id = std::to_string(entry.id);
    switch (entry.tag) {
      case kAclUser:
        // The owner's own entry, or root's, gives nobody else anything.
        if (entry.id == status.st_uid || entry.id == 0) break;
        return "is writable by other users through its access control list (user:" + id +
               "); choose a private directory";
      case kAclGroup:
        if (privateGroup(entry.id)) break;
        return "is writable by other users through its access control list (group:" + id +
               "); choose a private directory";
      case kAclGroupObj:
        if (!privateGroup(status.st_gid)) return groupWritable(status.st_gid);
        break;
    }
  }
  return {};
}

// The refusal of a directory (or a link) another user could change under the document, or a
// done outcome. `fd` is the directory, opened.
WriteOutcome unsafe(int fd, const struct stat& status, const std::string& path,
                    const WriteEnvironment& environment) {
  if (S_ISLNK(status.st_mode)) {
    if (trusted(status.st_uid, environment)) return {};
    return refused(path, "is a symbolic link owned by another user (uid " +
                             std::to_string(status.st_uid) + "); choose a path of your own");
  }
  // Sticky, as /tmp is, others may add names but not replace ours.
  const bool sticky = status.st_mode & S_ISVTX;
  if ((status.st_mode & S_IWOTH) && !sticky) {
    return refused(path, "is writable by other users; choose a private directory");
  }
  if (!sticky) {
    if (std::string reason = writableThroughGroupOrList(fd, status, environment); !reason.empty()) {
      return refused(path, std::move(reason));
    }
  }
  if (!trusted(status.st_uid, environment)) {
    return refused(path, "is owned by another user (uid " + std::to_string(status.st_uid) +
                             "); choose a directory of your own");
  }
  return {};
}

// One element still to walk; those a symbolic link named are never made.
struct Element {
  std::string name;
  bool fromLink = false;
};

std::deque<Element> elementsOf(std::string_view path, bool fromLink) {
  std::deque<Element> elements;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view name = path.substr(start, end - start);
    if (!name.empty() && name != ".") elements.push_back({std::string(name), fromLink});
    start = end + 1;
  }
  return elements;
}

// Where a walk towards the document's directory ended.
struct Walk {
  // The last directory reached (O_PATH): the document's directory unless refused.
  Descriptor directory;
  // Its path as the walk reached it, links followed, for the failure lines.
  std::string path = "/";
  // Why the walk was refused; done when it was not.
  WriteOutcome failure;
};

// The mode of a directory the writer makes: what the umask allows, but always enterable and
// writable by its owner and never writable by anyone else.
mode_t newDirectoryMode(mode_t mask) { return ((0777 & ~mask) | 0700) & ~mode_t{0022}; }

// A name nobody else holds in a directory, for a file or directory not yet in place.
std::string temporaryName() {
  std::random_device entropy;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, ".setupsmith-%08x%08x.tmp", entropy(), entropy());
  return buffer;
}

// What a run tells the process that takes its directories back (startSweeper), one message
// each: 'T' before it makes `temporary` in the directory sent along, to be renamed `name`; 'M'
// once that one is made, with its `device` and `inode`; 'K' when a document was written and
// every directory stays.
struct SweeperNote {
  char kind = 0;
  dev_t device = 0;
  ino_t inode = 0;
  char temporary[NAME_MAX + 1] = {};
  char name[NAME_MAX + 1] = {};
};

// Sends `note` on `sweeper`, with the descriptor `directory` when it is not -1. MSG_NOSIGNAL: a
// helper that is gone (killed, out of memory) must not end this process with SIGPIPE; the
// directories then stay on the ways out that run no destructor, as they would without it.
void tell(int sweeper, const SweeperNote& note, int directory = -1) {
  if (sweeper < 0) return;
  iovec part = {const_cast<SweeperNote*>(&note), sizeof note};
  msghdr message = {};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (directory >= 0) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &directory, sizeof(int));
  }
  while (sendmsg(sweeper, &message, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

// Removes the directory `name` in `parent` if it is still the one made (`device`, `inode`), is
// empty, and no other run holds it (each holds its document's directory with a shared flock, so
// the exclusive one, not waited for, fails). Between the last look at the name and rmdir a
// moment remains in which the name could be changed, but only by the owner of `parent`: the
// directories the writer accepts can be written by no other user.
void removeIfOurs(int parent, const char* name, dev_t device, ino_t inode) {
  auto same = [&](const struct stat& status) {
    return status.st_dev == device && status.st_ino == inode;
  };
  Descriptor directory(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status;
  if (directory.get() < 0 || fstat(directory.get(), &status) != 0 || !same(status)) return;
  if (flock(directory.get(), LOCK_EX | LOCK_NB) != 0) return;
  if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !same(status)) return;
  unlinkat(parent, name, AT_REMOVEDIR);
}

// Takes away the access control lists a new directory inherited from a default one in its parent
// and gives it newDirectoryMode(`mask`): what it grants is what its mode says, and what is made
// in it inherits nothing.
bool withoutInheritedLists(int directory, mode_t mask) {
  for (const char* list : {kAccessAcl, kDefaultAcl}) {
    if (fremovexattr(directory, list) != 0 && errno != ENODATA && errno != ENOTSUP) return false;
  }
  return fchmod(directory, newDirectoryMode(mask)) == 0;
}

// Makes `name` in `parent` with exactly newDirectoryMode and no access control list, and records
// it in `made`; -1 with errno on failure (EEXIST when something already holds the name). It is
// made under a temporary name, announced to the sweeper beforehand, so that a run killed at any
// moment leaves nothing the sweeper does not know of; it gets its name only once private, and
// never takes the place of anything.
int makeDirectory(int parent, const std::string& name, int sweeper,
                  std::vector<OutputLocation::Made>* made) {
  SweeperNote note{.kind = 'T'};
  std::string temporary = temporaryName();
  std::snprintf(note.temporary, sizeof note.temporary, "%s", temporary.c_str());
  std::snprintf(note.name, sizeof note.name, "%s", name.c_str());
  tell(sweeper, note, parent);
  // The umask is set aside for the one call (the program has one thread); the mode is set
  // exactly below.
  mode_t mask = umask(0);
  int result = mkdirat(parent, temporary.c_str(), 0700);
  umask(mask);
  if (result != 0) return -1;
  auto fail = [&](int error) {
    unlinkat(parent, temporary.c_str(), AT_REMOVEDIR);
    errno = error;
    return -1;
  };
  Descriptor directory(
      openat(parent, temporary.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status;
  if (directory.get() < 0 || fstat(directory.get(), &status) != 0) return fail(errno);
  tell(sweeper, {.kind = 'M', .device = status.st_dev, .inode = status.st_ino});
  if (!withoutInheritedLists(directory.get(), mask)) return fail(errno);
  if (renameat2(parent, temporary.c_str(), parent, name.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL) return fail(errno);
    // A file system without the flag: the directory is made under its name straight away.
    if (unlinkat(parent, temporary.c_str(), AT_REMOVEDIR) != 0) return -1;
    umask(0);
    result = mkdirat(parent, name.c_str(), 0700);
    umask(mask);
    if (result != 0) return -1;
    directory.reset(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (directory.get() < 0 || fstat(directory.get(), &status) != 0) return -1;
    tell(sweeper, {.kind = 'M', .device = status.st_dev, .inode = status.st_ino});
    if (!withoutInheritedLists(directory.get(), mask)) return -1;
  }
  made->push_back(
      {Descriptor(fcntl(parent, F_DUPFD_CLOEXEC, 0)), name, status.st_dev, status.st_ino});
  return 0;
}

// Walks from "/" to the absolute `directory`, opening each element relative to the directory
// before it without following links, and checks each directory reached. A symbolic link is
// followed by the walk itself, so that every directory its target passes through is checked
// too. A missing directory is made (not one a link names: a link leads to what exists) and
// recorded in `made`.
Walk walkTo(const std::string& directory, const WriteEnvironment& environment, int sweeper,
            std::vector<OutputLocation::Made>* made) {
  Walk walk;
  auto refuse = [&walk](WriteOutcome outcome) {
    walk.directory.reset(-1);
    walk.failure = std::move(outcome);
    return std::move(walk);
  };
  auto refuseUnsafe = [&](int fd, const std::string& path) {
    struct stat status;
    if (fstat(fd, &status) != 0) return failure(WriteStep::kDirectory, "stat", path, errno);
    return unsafe(fd, status, path, environment);
  };
  auto startAtRoot = [&]() {
    walk.directory.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    walk.path = "/";
    if (walk.directory.get() < 0) return failure(WriteStep::kDirectory, "open", "/", errno);
    return refuseUnsafe(walk.directory.get(), "/");
  };

  if (WriteOutcome outcome = startAtRoot(); !outcome.ok()) return refuse(outcome);
  std::deque<Element> pending = elementsOf(directory, false);
  int links = 0;
  while (!pending.empty()) {
    Element element = std::move(pending.front());
    pending.pop_front();
    const int parent = walk.directory.get();
    const char* name = element.name.c_str();
    std::string path =
        element.name == ".." ? parentPath(walk.path) : joinPath(walk.path, element.name);
    constexpr int kWalkFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(parent, name, kWalkFlags);
    if (fd < 0 && errno == ENOENT) {
      if (element.fromLink) return refuse(failure(WriteStep::kDirectory, "mkdir", path, ENOENT));
      // Somebody may make it meanwhile; what stands there is then walked like anything else.
      if (makeDirectory(parent, element.name, sweeper, made) != 0 && errno != EEXIST) {
        return refuse(failure(WriteStep::kDirectory, "mkdir", path, errno));
      }
      fd = openat(parent, name, kWalkFlags);
    }
    if (fd < 0 && (errno == ENOTDIR || errno == ELOOP)) {
      struct stat status;
      if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode)) {
        return refuse(failure(WriteStep::kDirectory, "mkdir", path, ENOTDIR));
      }
      if (++links > kLinkLimit) return refuse(failure(WriteStep::kDirectory, "mkdir", path, ELOOP));
      if (WriteOutcome outcome = unsafe(-1, status, path, environment); !outcome.ok()) {
        return refuse(outcome);
      }
      // procfs gives its links (/proc/self/cwd) the size 0: they get room for any path.
      size_t room = status.st_size > 0 ? static_cast<size_t>(status.st_size) + 1 : PATH_MAX;
      std::string target(room, '\0');
      ssize_t length = readlinkat(parent, name, target.data(), target.size());
      if (length < 0) return refuse(failure(WriteStep::kDirectory, "readlink", path, errno));
      // A link changed since it was looked at: take it as it is now, once more.
      if (static_cast<size_t>(length) >= target.size()) {
        pending.push_front(std::move(element));
        continue;
      }
      target.resize(static_cast<size_t>(length));
      std::deque<Element> leads = elementsOf(target, true);
      pending.insert(pending.begin(), leads.begin(), leads.end());
      if (target.starts_with('/')) {
        if (WriteOutcome outcome = startAtRoot(); !outcome.ok()) return refuse(outcome);
      }
      continue;
    }
    if (fd < 0) return refuse(failure(WriteStep::kDirectory, "mkdir", path, errno));
    walk.directory.reset(fd);
    walk.path = path;
    if (WriteOutcome outcome = refuseUnsafe(fd, path); !outcome.ok()) return refuse(outcome);
  }
  return walk;
}

// A new file of mode 0600 in a directory, under a name nobody else holds, which goes again with
// the object unless it was renamed; never an existing file or a link followed.
class TemporaryFile {
 public:
  // Creates the file in `directory`; on failure get() is -1 and errno tells why.
  explicit TemporaryFile(int directory) : directory_(directory) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = temporaryName();
      file_.reset(openat(directory, name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (file_.get() >= 0) {
        name_ = std::move(name);
        return;
      }
      if (errno != EEXIST) return;
    }
  }
  ~TemporaryFile() {
    if (name_.empty()) return;
    int error = errno;
    file_.reset(-1);
    unlinkat(directory_, name_.c_str(), 0);
    errno = error;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int get() const { return file_.get(); }
  const std::string& name() const { return name_; }
  // Closes the file, keeping its name; close's own result.
  int close() { return file_.closeNow(); }
  // Renames the file to `name` in its directory, where it then stays, replacing what is there.
  int renameTo(const std::string& name) {
    int renamed = renameat(directory_, name_.c_str(), directory_, name.c_str());
    if (renamed == 0) name_.clear();
    return renamed;
  }
  // Gives the file the name `name` in its directory only if nothing holds it: -1 with EEXIST
  // when something does. Where the file system refuses RENAME_NOREPLACE, a hard link followed
  // by the removal of the temporary name does the same.
  int placeAs(const std::string& name) {
    int placed = renameat2(directory_, name_.c_str(), directory_, name.c_str(), RENAME_NOREPLACE);
    if (placed != 0 && errno == EINVAL) {
      placed = linkat(directory_, name_.c_str(), directory_, name.c_str(), 0);
      if (placed == 0) unlinkat(directory_, name_.c_str(), 0);
    }
    if (placed == 0) name_.clear();
    return placed;
  }

 private:
  int directory_;
  Descriptor file_;
  std::string name_;
};

// Holds SIGXFSZ off while it lives. A write past the file-size limit (ulimit -f) raises it, and
// its default action would end the process mid-document with the temporary file left behind;
// ignored, the write fails with EFBIG and is reported like any other failure.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previous_);
  }
  ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &previous_, nullptr); }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction previous_;
};

// Every signal that can be held, so none ends the process between the creation of the temporary
// file and its rename or removal. SIGXFSZ stays out: it is ignored meanwhile, and a held one would
// wait and strike once its default action is back.
sigset_t everyEndingSignal() {
  sigset_t all;
  sigfillset(&all);
  sigdelset(&all, SIGXFSZ);
  return all;
}

// Whether a signal held back meanwhile will end the process once let through: the operator
// asked for the run to stop, so the document is not put in place.
bool endingSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&pending, signal) != 1) continue;
    switch (signal) {
      case SIGCHLD:
      case SIGCONT:
      case SIGSTOP:
      case SIGTSTP:
      case SIGTTIN:
      case SIGTTOU:
      case SIGURG:
      case SIGWINCH:
        continue;  // by default these ignore, stop or continue
    }
    struct sigaction action;
    if (sigaction(signal, nullptr, &action) == 0 && !(action.sa_flags & SA_SIGINFO) &&
        action.sa_handler == SIG_DFL) {
      return true;
    }
  }
  return false;
}

// The name `name` ("STEM.yaml") takes when another user's file holds it: "STEM-N.yaml".
std::string numberedName(const std::string& name, int number) {
  constexpr std::string_view kExtension = ".yaml";
  return name.substr(0, name.size() - kExtension.size()) + "-" + std::to_string(number) +
         std::string(kExtension);
}

// As many numbered names as are tried before the write is given up.
constexpr int kNumberedNames = 10000;

// Puts the complete `file` in place as `name` of `directory`: onto the name, replacing what is
// there, as a second run in the same second replaces the first one's document; or, where the
// name belongs to another user in a sticky directory (EPERM), under the first free numbered
// name, replacing nothing. Returns the path it was placed at, `documentPath` or its numbered
// form; on failure an outcome that says why.
WriteOutcome putInPlace(TemporaryFile& file, const std::string& name,
                        const std::string& documentPath) {
  if (file.renameTo(name) == 0) return {WriteStep::kDone, {}, documentPath, 0, {}};
  if (errno != EPERM) return failure(WriteStep::kFile, "rename", documentPath, errno);
  const std::string directoryPart = documentPath.substr(0, documentPath.size() - name.size());
  for (int number = 1; number <= kNumberedNames; ++number) {
    std::string numbered = numberedName(name, number);
    if (file.placeAs(numbered) == 0) {
      return {WriteStep::kDone, {}, directoryPart + numbered, 0, {}};
    }
    if (errno != EEXIST)
      return failure(WriteStep::kFile, "rename", directoryPart + numbered, errno);
  }
  return failure(WriteStep::kFile, "rename", documentPath, EEXIST);
}

// Writes a file into a temporary file of the open `directory` (shown as `directoryPath`), with
// `fill` writing its bytes to the descriptor it is given, and puts it in place as `name`
// (putInPlace): all or nothing. The file is mode 0600 and carries no access control list (a
// default one of the directory would otherwise give it one that a later chmod opens). Signals
// that would end the process are held meanwhile.
WriteOutcome placeFile(int directory, const std::string& directoryPath, const std::string& name,
                       const std::string& documentPath, const std::function<bool(int fd)>& fill) {
  FileSizeSignalIgnored fileSizeSignalIgnored;
  posix::SignalsHeld held(everyEndingSignal());
  TemporaryFile file(directory);
  if (file.get() < 0) return failure(WriteStep::kFile, kCreateIn, directoryPath, errno);
  std::string temporaryPath = joinPath(directoryPath, file.name());
  if (fremovexattr(file.get(), kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) {
    return failure(WriteStep::kFile, "removexattr", temporaryPath, errno);
  }
  // Created 0600, but the umask may have taken more away.
  if (fchmod(file.get(), 0600) != 0)
    return failure(WriteStep::kFile, "chmod", temporaryPath, errno);
  if (!fill(file.get())) return failure(WriteStep::kRender, "write", temporaryPath, errno);
  if (fsync(file.get()) != 0) return failure(WriteStep::kRender, "fsync", temporaryPath, errno);
  // On some file systems the data reaches the disk only at close, and a failure shows there.
  if (file.close() != 0) return failure(WriteStep::kRender, "write", temporaryPath, errno);
  if (endingSignalPending()) return failure(WriteStep::kFile, "rename", documentPath, EINTR);
  WriteOutcome placed = putInPlace(file, name, documentPath);
  if (!placed.ok()) return placed;
  // The new name must reach the disk too, or a power loss can leave the old one or none.
  if (fsync(directory) != 0) return failure(WriteStep::kFile, "fsync", directoryPath, errno);
  return placed;
}

// The document rendered into a file placed by placeFile. It is written as it is rendered, a few
// tens of kilobytes at a time, so even one of millions of labels never sits in memory whole; the
// signals held meanwhile wait for the rendering too, a fraction of a second at most.
WriteOutcome placeDocument(int directory, const std::string& directoryPath, const std::string& name,
                           const std::string& documentPath, const ConfigData& data,
                           const Layout& layout) {
  return placeFile(directory, directoryPath, name, documentPath, [&](int fd) {
    return renderDocument(data, layout,
                          [fd](std::string_view part) { return posix::writeAll(fd, part); });
  });
}

bool needsWorkingDirectory(std::string_view outputPath, const WriteEnvironment& environment) {
  return !outputPath.starts_with('/') && environment.workingDirectory.empty();
}

WriteOutcome unknownWorkingDirectory(const WriteEnvironment& environment) {
  return failure(WriteStep::kAbsolutePath, "getcwd", {}, environment.workingDirectoryError);
}

void removeIfOurs(const std::vector<OutputLocation::Made>& made) {
  for (auto directory = made.rbegin(); directory != made.rend(); ++directory) {
    removeIfOurs(directory->parent.get(), directory->name.c_str(), directory->device,
                 directory->inode);
  }
}

// A directory as the sweeper knows it: announced, and made once its device is known.
struct Announced {
  Descriptor parent;
  SweeperNote note;
  bool made = false;
};

// The sweeper's own loop: takes the notes of `socket` until the run says its directories stay
// ('K'), or ends without saying so, and then removes what it made. A directory announced but not
// known to be made has a name only this run could have chosen, and goes if it is empty. The run
// (`run`, a pidfd) is waited for first: its socket may close before the descriptor that holds
// its lock on the document's directory, which would make that directory look in use.
void sweep(int socket, int run) {
  std::vector<Announced> announced;
  for (;;) {
    Announced next;
    iovec part = {&next.note, sizeof next.note};
    msghdr message = {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof next.note)) break;
    if (next.note.kind == 'K') return;
    if (next.note.kind == 'M' && !announced.empty()) {
      announced.back().made = true;
      announced.back().note.device = next.note.device;
      announced.back().note.inode = next.note.inode;
      continue;
    }
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (next.note.kind != 'T' || header == nullptr || header->cmsg_type != SCM_RIGHTS) continue;
    int parent;
    std::memcpy(&parent, CMSG_DATA(header), sizeof parent);
    next.parent.reset(parent);
    next.note.temporary[NAME_MAX] = next.note.name[NAME_MAX] = '\0';
    announced.push_back(std::move(next));
  }
  if (announced.empty()) return;
  pollfd ended = {.fd = run, .events = POLLIN, .revents = 0};
  while (run >= 0 && poll(&ended, 1, -1) < 0 && errno == EINTR) {
  }
  for (auto directory = announced.rbegin(); directory != announced.rend(); ++directory) {
    const SweeperNote& note = directory->note;
    const int parent = directory->parent.get();
    if (!directory->made) {
      unlinkat(parent, note.temporary, AT_REMOVEDIR);
      continue;
    }
    removeIfOurs(parent, note.name, note.device, note.inode);
    removeIfOurs(parent, note.temporary, note.device, note.inode);
  }
}

// Starts the process that removes the directories this one makes, should it end without saying
// that they stay: a signal (the terminal's handlers end the process from within theirs), a crash
// or SIGKILL run no destructor. It starts before the first directory is made and learns of each
// before it is made (makeDirectory). It is a grandchild in a session of its own, so no terminal
// signal reaches it and nobody waits for it; it keeps only its end of the socket, and calls
// `forgetSecrets` at once, since it never needs what this process was told. Signals are held
// until it stands in its session, so Ctrl-C at once cannot end it with this process. Returns the
// socket's other end, or none when it cannot be started: the directories then stay on those ways
// out.
Descriptor startSweeper(const std::function<void()>& forgetSecrets) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return Descriptor();
  Descriptor listening(ends[0]);
  Descriptor telling(ends[1]);
  // glibc 2.36's declaration of pidfd_open misses C linkage; the system call is the same.
  Descriptor run(static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0)));
  posix::SignalsHeld held(everyEndingSignal());
  pid_t child = fork();
  if (child < 0) return Descriptor();
  if (child == 0) {
    if (forgetSecrets) forgetSecrets();
    // Closed before the parent stops waiting for this process: a descriptor the sweeper kept
    // would keep a run's lock on its directory (locks belong to the open file, which a fork
    // shares), and that run's own cleanup would then leave the directory.
    unsigned int next = 0;
    for (int fd : {std::min(listening.get(), run.get()), std::max(listening.get(), run.get())}) {
      if (fd < 0) continue;
      if (static_cast<unsigned int>(fd) > next) close_range(next, fd - 1, 0);
      next = fd + 1;
    }
    close_range(next, ~0U, 0);
    setsid();
    if (fork() != 0) _exit(0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    sweep(listening.get(), run.get());
    _exit(0);
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return telling;
}

// Whether `password`, a group's password field in /etc/group or /etc/gshadow, lets someone who
// knows it join the group with newgrp: empty, "x" (kept in /etc/gshadow) and locked ("!", "*")
// fields do not.
bool hasPassword(const char* password) {
  return password != nullptr && password[0] != '\0' && password[0] != '!' && password[0] != '*' &&
         std::strcmp(password, "x") != 0;
}

// The device and inode of the directory `path` leads to now, links followed by the kernel.
std::optional<std::pair<dev_t, ino_t>> identityOf(const std::string& path) {
  Descriptor directory(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat status;
  if (directory.get() < 0 || fstat(directory.get(), &status) != 0) return std::nullopt;
  return std::pair{status.st_dev, status.st_ino};
}

// Where the directory held as `fd` is now: its path, or that it has been removed.
std::string whereNow(int fd) {
  struct stat status;
  if (fstat(fd, &status) == 0 && status.st_nlink == 0) return "which has been removed";
  std::string path(PATH_MAX, '\0');
  ssize_t length =
      readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path.data(), path.size());
  if (length < 0) return "which cannot be found";
  path.resize(static_cast<size_t>(length));
  return "which is now " + escapeForTerminal(path);
}

// Whether `directory` (absolute) goes through a link that means something only inside this
// process: /proc/self/, /proc/thread-self/, /proc/<its pid>/ or /dev/fd/.
bool meansSomethingOnlyHere(std::string_view directory) {
  const std::string own = "/proc/" + std::to_string(getpid());
  for (std::string_view start :
       {std::string_view("/proc/self"), std::string_view("/proc/thread-self"),
        std::string_view(own), std::string_view("/dev/fd")}) {
    if (directory == start || (directory.starts_with(start) && directory[start.size()] == '/')) {
      return true;
    }
  }
  return false;
}

// How often the preparation starts again when the directory it holds was removed by another
// run's cleanup between the walk and the lock.
constexpr int kPreparations = 10;

}  // namespace

bool isUserPrivateGroup(gid_t group, uid_t owner) {
  std::vector<std::string> names;
  std::vector<std::string> members;
  bool password = false;
  setgrent();
  while (const struct group* entry = getgrent()) {
    if (entry->gr_gid != group) continue;
    names.emplace_back(entry->gr_name);
    password = password || hasPassword(entry->gr_passwd);
    for (char** member = entry->gr_mem; *member != nullptr; ++member) members.emplace_back(*member);
  }
  endgrent();
  if (names.empty()) return false;
  // Readable by root alone, as a rule; an administrator can add any member, themselves included.
  if (FILE* gshadow = fopen("/etc/gshadow", "re")) {
    while (const struct sgrp* entry = fgetsgent(gshadow)) {
      if (std::find(names.begin(), names.end(), entry->sg_namp) == names.end()) continue;
      password = password || hasPassword(entry->sg_passwd);
      for (char** member = entry->sg_mem; *member != nullptr; ++member) {
        members.emplace_back(*member);
      }
      for (char** admin = entry->sg_adm; *admin != nullptr; ++admin) members.emplace_back(*admin);
    }
    fclose(gshadow);
  }
  if (password) return false;
  for (const std::string& member : members) {
    const struct passwd* user = getpwnam(member.c_str());
    if (user == nullptr || user->pw_uid != owner) return false;
  }
  bool primaryOfOwner = false;
  bool primaryOfOther = false;
  setpwent();
  while (const struct passwd* user = getpwent()) {
    if (user->pw_gid != group) continue;
    (user->pw_uid == owner ? primaryOfOwner : primaryOfOther) = true;
  }
  endpwent();
  // A group nobody is in is no user's own: such groups serve programs that are setgid to them.
  return !primaryOfOther && (primaryOfOwner || !members.empty());
}

OutputLocation::~OutputLocation() {
  // Its own shared lock would stop its own cleanup.
  directory_.reset(-1);
  removeIfOurs(made_);
  keepMadeDirectories();
}

void OutputLocation::keepMadeDirectories() {
  made_.clear();
  tell(sweeper_.get(), {.kind = 'K'});
  sweeper_.reset(-1);
}

// The location of a file in `directory`, the absolute `absoluteOutput` naming it (or, for a
// document, the output path its name is derived from).
PreparedLocation prepareDirectory(std::string absoluteOutput, const std::string& directory,
                                  const WriteEnvironment& environment,
                                  const std::function<void()>& forgetSecrets) {
  OutputLocation location;
  location.absoluteOutput_ = std::move(absoluteOutput);
  location.sweeper_ = startSweeper(forgetSecrets);
  for (int attempt = 1;; ++attempt) {
    Walk walk = walkTo(directory, environment, location.sweeper_.get(), &location.made_);
    if (!walk.failure.ok()) return {std::nullopt, std::move(walk.failure)};
    // Read access is what fsync of the directory needs; the walk's descriptor has none.
    if (faccessat(walk.directory.get(), "", R_OK | W_OK | X_OK, AT_EACCESS | AT_EMPTY_PATH) != 0) {
      return {std::nullopt, failure(WriteStep::kFile, kCreateIn, walk.path, errno)};
    }
    location.directory_.reset(
        openat(walk.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status;
    if (location.directory_.get() < 0 || fstat(location.directory_.get(), &status) != 0) {
      return {std::nullopt, failure(WriteStep::kFile, kCreateIn, walk.path, errno)};
    }
    location.device_ = status.st_dev;
    location.inode_ = status.st_ino;
    location.path_ = std::move(walk.path);
    while (flock(location.directory_.get(), LOCK_SH) != 0 && errno == EINTR) {
    }
    // Another run's cleanup may have taken the directory between the walk and the lock.
    if (identityOf(directory) == std::pair{location.device_, location.inode_}) break;
    if (attempt == kPreparations) {
      return {std::nullopt,
              refused(directory, "no longer leads to the directory prepared for it, " +
                                     whereNow(location.directory_.get()))};
    }
  }
  if (location.made_.empty()) location.keepMadeDirectories();
  location.directoryPath_ = meansSomethingOnlyHere(directory) ? location.path_ : directory;
  if (environment.directoryHeld) environment.directoryHeld();
  return {std::move(location), {}};
}

PreparedLocation prepareOutputLocation(std::string_view outputPath,
                                       const WriteEnvironment& environment,
                                       const std::function<void()>& forgetSecrets) {
  if (needsWorkingDirectory(outputPath, environment)) {
    return {std::nullopt, unknownWorkingDirectory(environment)};
  }
  std::string absoluteOutput = absolutePath(outputPath, environment.workingDirectory);
  // The document's directory does not depend on the time its name will carry.
  std::string directory = deriveDocumentPath(absoluteOutput, "").directory;
  return prepareDirectory(std::move(absoluteOutput), directory, environment, forgetSecrets);
}

WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, OutputLocation& location,
                             const WriteEnvironment& environment) {
  const std::string& directory = location.directoryPath_;
  // The path must still lead where the document goes: the line and the document name it.
  if (identityOf(directory) != std::pair{location.device_, location.inode_}) {
    return {
        WriteStep::kFile,
        {},
        directory,
        0,
        "no longer leads to the directory prepared for it, " + whereNow(location.directory_.get())};
  }
  std::string file =
      deriveDocumentPath(location.absoluteOutput_, documentTimestamp(environment.clock())).file;
  std::string name = file.substr(file.rfind('/') + 1);
  data.ArchiveDirectory = directory;
  WriteOutcome outcome = placeDocument(location.directory_.get(), location.path_, name,
                                       joinPath(directory, name), data, layout);
  if (outcome.ok()) location.keepMadeDirectories();
  return outcome;
}

PreparedLocation prepareFileLocation(std::string_view filePath, const WriteEnvironment& environment,
                                     const std::function<void()>& forgetSecrets) {
  if (needsWorkingDirectory(filePath, environment)) {
    return {std::nullopt, unknownWorkingDirectory(environment)};
  }
  std::string file = absolutePath(filePath, environment.workingDirectory);
  PreparedLocation prepared = prepareDirectory(file, parentPath(file), environment, forgetSecrets);
  // A directory in the file's place would refuse the rename only after the interview.
  struct stat status;
  std::string name = file.substr(file.rfind('/') + 1);
  if (prepared.location &&
      (name.empty() || (fstatat(prepared.location->directory_.get(), name.c_str(), &status,
                                AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISDIR(status.st_mode)))) {
    return {std::nullopt, failure(WriteStep::kFile, "open", file, EISDIR)};
  }
  return prepared;
}

WriteOutcome writeFileBytes(OutputLocation& location, std::string_view bytes) {
  const std::string& file = location.absoluteOutput_;
  std::string name = file.substr(file.rfind('/') + 1);
  WriteOutcome outcome =
      placeFile(location.directory_.get(), location.path_, name, file,
                [bytes](int descriptor) { return posix::writeAll(descriptor, bytes); });
  if (outcome.ok()) location.keepMadeDirectories();
  return outcome;
}

WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, std::string_view outputPath,
                             const WriteEnvironment& environment) {
  PreparedLocation prepared = prepareOutputLocation(outputPath, environment);
  if (!prepared.location) return prepared.failure;
  return writeConfigYAML(data, layout, *prepared.location, environment);
}

WriteEnvironment processWriteEnvironment() {
  WriteEnvironment environment;
  environment.clock = [] { return std::time(nullptr); };
  environment.user = geteuid();
  environment.privateGroup = isUserPrivateGroup;
  // sudo sets it to the invoking user's ID; only a plain number is taken.
  if (const char* sudo = std::getenv("SUDO_UID"); sudo != nullptr && *sudo != '\0') {
    char* end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(sudo, &end, 10);
    if (*end == '\0' && errno == 0 && sudo[0] >= '0' && sudo[0] <= '9' &&
        value == static_cast<uid_t>(value)) {
      environment.sudoUser = static_cast<uid_t>(value);
    }
  }
  // A working directory longer than any buffer we offer is possible; grow until it fits.
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      environment.workingDirectoryError = errno;
      return environment;
    }
    buffer.resize(buffer.size() * 2);
  }
  environment.workingDirectory = buffer.c_str();
  return environment;
}

std::string outcomeText(const WriteOutcome& outcome) {
  std::string text;
  switch (outcome.failed) {
    case WriteStep::kDone:
      return "Configuration YAML file generated successfully at '" +
             escapeForTerminal(outcome.path) + "'!";
    case WriteStep::kAbsolutePath:
      text = "Error determining absolute file path:";
      break;
    case WriteStep::kDirectory:
      text = "Error creating directory:";
      break;
    case WriteStep::kFile:
      text = "Error creating file:";
      break;
    case WriteStep::kRender:
      text = "Error executing template:";
      break;
  }
  if (!outcome.reason.empty()) {
    return text + ' ' + escapeForTerminal(outcome.path) + ' ' + outcome.reason;
  }
  text += ' ';
  text += outcome.operation;
  if (!outcome.path.empty()) {
    text += ' ';
    text += escapeForTerminal(outcome.path);
  }
  text += ": ";
  text += std::strerror(outcome.error);
  return text;
}
