#include "document/writer.h"

#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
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

// Whether an access control list beyond the mode bits is set on the directory `fd` (O_PATH):
// the group bits are then its mask, the most any named user or group gets. When that cannot be
// told, one is taken to be there.
bool hasAccessControlList(int fd) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0) return true;
  return errno != ENODATA && errno != ENOTSUP;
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
  if ((status.st_mode & S_IWGRP) && !sticky) {
    if (hasAccessControlList(fd)) {
      return refused(path,
                     "is writable by other users through its access control list; choose a "
                     "private directory");
    }
    if (!environment.privateGroup || !environment.privateGroup(status.st_gid, status.st_uid)) {
      return refused(path, "is writable by its group (gid " + std::to_string(status.st_gid) +
                               "); choose a private directory");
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

// Makes `name` in `parent` with exactly newDirectoryMode. The umask is set aside for the one
// call (the program has one thread): mkdirat would otherwise take away the owner bits it adds.
int makeDirectory(int parent, const std::string& name) {
  mode_t mask = umask(0);
  int made = mkdirat(parent, name.c_str(), newDirectoryMode(mask));
  int error = errno;
  umask(mask);
  errno = error;
  return made;
}

// Walks from "/" to the absolute `directory`, opening each element relative to the directory
// before it without following links, and checks each directory reached. A symbolic link is
// followed by the walk itself, so that every directory its target passes through is checked
// too. A missing directory is made (not one a link names: a link leads to what exists) and
// recorded in `made`.
Walk walkTo(const std::string& directory, const WriteEnvironment& environment,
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
      if (makeDirectory(parent, element.name) == 0) {
        made->push_back({Descriptor(fcntl(parent, F_DUPFD_CLOEXEC, 0)), element.name});
      } else if (errno != EEXIST) {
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
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, ".setupsmith-%08x%08x.tmp", entropy(), entropy());
      file_.reset(
          openat(directory, buffer, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (file_.get() >= 0) {
        name_ = buffer;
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
  // Renames the file to `name` in its directory, where it then stays.
  int renameTo(const std::string& name) {
    int renamed = renameat(directory_, name_.c_str(), directory_, name.c_str());
    if (renamed == 0) name_.clear();
    return renamed;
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

// Renders the document into a temporary file of the open `directory` (shown as `directoryPath`)
// and renames it to `name`: all or nothing. The document is written as it is rendered, a few tens
// of kilobytes at a time, so even one of millions of labels never sits in memory whole; the
// signals held meanwhile wait for the rendering too, a fraction of a second at most.
WriteOutcome placeDocument(int directory, const std::string& directoryPath, const std::string& name,
                           const std::string& documentPath,
                           const std::function<bool(int file)>& fill) {
  FileSizeSignalIgnored fileSizeSignalIgnored;
  posix::SignalsHeld held(everyEndingSignal());
  TemporaryFile file(directory);
  if (file.get() < 0) return failure(WriteStep::kFile, kCreateIn, directoryPath, errno);
  std::string temporaryPath = joinPath(directoryPath, file.name());
  // Created 0600, but the umask may have taken more away.
  if (fchmod(file.get(), 0600) != 0)
    return failure(WriteStep::kFile, "chmod", temporaryPath, errno);
  if (!fill(file.get())) {
    return failure(WriteStep::kRender, "write", temporaryPath, errno);
  }
  if (fsync(file.get()) != 0) return failure(WriteStep::kRender, "fsync", temporaryPath, errno);
  // On some file systems the data reaches the disk only at close, and a failure shows there.
  if (file.close() != 0) return failure(WriteStep::kRender, "write", temporaryPath, errno);
  if (endingSignalPending()) return failure(WriteStep::kFile, "rename", documentPath, EINTR);
  if (file.renameTo(name) != 0) return failure(WriteStep::kFile, "rename", documentPath, errno);
  // The new name must reach the disk too, or a power loss can leave the old one or none.
  if (fsync(directory) != 0) return failure(WriteStep::kFile, "fsync", directoryPath, errno);
  return {WriteStep::kDone, {}, documentPath, 0, {}};
}

bool needsWorkingDirectory(std::string_view outputPath, const WriteEnvironment& environment) {
  return !outputPath.starts_with('/') && environment.workingDirectory.empty();
}

WriteOutcome unknownWorkingDirectory(const WriteEnvironment& environment) {
  return failure(WriteStep::kAbsolutePath, "getcwd", {}, environment.workingDirectoryError);
}

void removeIfEmpty(const std::vector<OutputLocation::Made>& made) {
  for (auto directory = made.rbegin(); directory != made.rend(); ++directory) {
    unlinkat(directory->parent.get(), directory->name.c_str(), AT_REMOVEDIR);
  }
}

// Starts the process that removes the directories in `made`, if still empty, should this process
// end without saying first that they stay: a signal (the terminal's handlers end the process from
// within theirs), a crash or SIGKILL run no destructor. It is a grandchild in a session of its
// own, so no terminal signal reaches it and nobody waits for it, and it keeps only the
// directories and its end of the pipe. Signals are held until it stands in its session, so
// Ctrl-C at once cannot end it with this process. Returns the pipe's other end, or none when it
// cannot be started: the directories then stay on those ways out.
Descriptor startSweeper(const std::vector<OutputLocation::Made>& made) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return Descriptor();
  Descriptor reading(ends[0]);
  Descriptor writing(ends[1]);
  posix::SignalsHeld held(everyEndingSignal());
  pid_t child = fork();
  if (child < 0) return Descriptor();
  if (child == 0) {
    setsid();
    if (fork() != 0) _exit(0);
    std::vector<int> kept = {reading.get()};
    for (const OutputLocation::Made& directory : made) kept.push_back(directory.parent.get());
    std::sort(kept.begin(), kept.end());
    unsigned int next = 0;
    for (int fd : kept) {
      if (static_cast<unsigned int>(fd) > next) close_range(next, fd - 1, 0);
      next = fd + 1;
    }
    close_range(next, ~0U, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    char byte;
    ssize_t got;
    while ((got = read(reading.get(), &byte, 1)) < 0 && errno == EINTR) {
    }
    if (got == 0) removeIfEmpty(made);
    _exit(0);
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return writing;
}

// The rule of Debian's OpenSSH for group-writable directories: a group that holds nobody but
// the owner, by membership or as a primary group.
bool isUserPrivateGroup(gid_t group, uid_t owner) {
  const struct group* entry = getgrgid(group);
  if (entry == nullptr) return false;
  std::vector<std::string> members;
  for (char** member = entry->gr_mem; *member != nullptr; ++member) members.emplace_back(*member);
  if (!members.empty()) {
    const struct passwd* user = getpwuid(owner);
    if (user == nullptr) return false;
    for (const std::string& member : members) {
      if (member != user->pw_name) return false;
    }
  }
  bool onlyTheirs = true;
  setpwent();
  while (const struct passwd* user = getpwent()) {
    if (user->pw_gid == group && user->pw_uid != owner) {
      onlyTheirs = false;
      break;
    }
  }
  endpwent();
  return onlyTheirs;
}

}  // namespace

OutputLocation::~OutputLocation() {
  removeIfEmpty(made_);
  keepMadeDirectories();
}

void OutputLocation::keepMadeDirectories() {
  made_.clear();
  // Any byte tells the sweeper that it has nothing to do.
  if (sweeper_.get() >= 0) posix::writeAll(sweeper_.get(), "k");
  sweeper_.reset(-1);
}

// The location of a file in `directory`, the absolute `absoluteOutput` naming it (or, for a
// document, the output path its name is derived from).
PreparedLocation prepareDirectory(std::string absoluteOutput, const std::string& directory,
                                  const WriteEnvironment& environment) {
  OutputLocation location;
  location.absoluteOutput_ = std::move(absoluteOutput);
  Walk walk = walkTo(directory, environment, &location.made_);
  if (!walk.failure.ok()) return {std::nullopt, std::move(walk.failure)};
  // Read access is what fsync of the directory needs; the walk's descriptor has none.
  if (faccessat(walk.directory.get(), "", R_OK | W_OK | X_OK, AT_EACCESS | AT_EMPTY_PATH) != 0) {
    return {std::nullopt, failure(WriteStep::kFile, kCreateIn, walk.path, errno)};
  }
  location.directory_.reset(openat(walk.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (location.directory_.get() < 0) {
    return {std::nullopt, failure(WriteStep::kFile, kCreateIn, walk.path, errno)};
  }
  location.path_ = std::move(walk.path);
  if (!location.made_.empty()) location.sweeper_ = startSweeper(location.made_);
  if (environment.directoryHeld) environment.directoryHeld();
  return {std::move(location), {}};
}

PreparedLocation prepareOutputLocation(std::string_view outputPath,
                                       const WriteEnvironment& environment) {
  if (needsWorkingDirectory(outputPath, environment)) {
    return {std::nullopt, unknownWorkingDirectory(environment)};
  }
  std::string absoluteOutput = absolutePath(outputPath, environment.workingDirectory);
  // The document's directory does not depend on the time its name will carry.
  std::string directory = deriveDocumentPath(absoluteOutput, "").directory;
  return prepareDirectory(std::move(absoluteOutput), directory, environment);
}

WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, OutputLocation& location,
                             const WriteEnvironment& environment) {
  DocumentPath document =
      deriveDocumentPath(location.absoluteOutput_, documentTimestamp(environment.clock()));
  data.ArchiveDirectory = document.directory;
  std::string name = document.file.substr(document.file.rfind('/') + 1);
  WriteOutcome outcome =
      placeDocument(location.directory_.get(), location.path_, name, document.file, [&](int file) {
        return renderDocument(
            data, layout, [file](std::string_view part) { return posix::writeAll(file, part); });
      });
  if (outcome.ok()) location.keepMadeDirectories();
  return outcome;
}

PreparedLocation prepareFileLocation(std::string_view filePath,
                                     const WriteEnvironment& environment) {
  if (needsWorkingDirectory(filePath, environment)) {
    return {std::nullopt, unknownWorkingDirectory(environment)};
  }
  std::string file = absolutePath(filePath, environment.workingDirectory);
  PreparedLocation prepared = prepareDirectory(file, parentPath(file), environment);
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
      placeDocument(location.directory_.get(), location.path_, name, file,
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
