#include "document/writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <utility>

#include "document/document_path.h"
#include "document/render.h"
#include "text/escape.h"

namespace {

constexpr char kDirectoryLabel[] = "Error creating directory:";
constexpr char kFileLabel[] = "Error creating file:";
constexpr char kRenderLabel[] = "Error executing template:";
// The operation named when no file can be made in the document's directory. The temporary
// file's random name would mean nothing to the operator, and the check before the interview
// must be able to print the very same line.
constexpr char kCreateIn[] = "create a file in";
// As many symbolic links as the kernel itself follows in one lookup.
constexpr int kLinkLimit = 40;

std::string failureLine(std::string_view label, std::string_view operation, std::string_view path,
                        int error) {
  std::string line(label);
  line += ' ';
  line += operation;
  line += ' ';
  line += escapeForTerminal(path);
  line += ": ";
  line += std::strerror(error);
  line += '\n';
  return line;
}

WriteOutcome failure(std::string_view label, std::string_view operation, std::string_view path,
                     int error) {
  return {false, failureLine(label, operation, path, error)};
}

// A descriptor that is closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(-1); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }

  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  // Closes now, for the caller that wants close's own result.
  int closeNow() { return close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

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

// The failure line for a directory (or a link) another user could change under the document, or
// an empty string.
std::string unsafe(const struct stat& status, const std::string& path,
                   const WriteEnvironment& environment) {
  std::string line = std::string(kDirectoryLabel) + ' ' + escapeForTerminal(path);
  if (S_ISLNK(status.st_mode)) {
    if (trusted(status.st_uid, environment)) return {};
    return line + " is a symbolic link owned by another user (uid " +
           std::to_string(status.st_uid) + "); choose a path of your own\n";
  }
  // Sticky, as /tmp is, others may add names but not replace ours.
  if ((status.st_mode & S_IWOTH) && !(status.st_mode & S_ISVTX)) {
    return line + " is writable by other users; choose a private directory\n";
  }
  if (!trusted(status.st_uid, environment)) {
    return line + " is owned by another user (uid " + std::to_string(status.st_uid) +
           "); choose a directory of your own\n";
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
  // The last directory reached (O_PATH); the document's directory when `complete`.
  Descriptor directory;
  // Its path as the walk reached it, links followed, for the failure lines.
  std::string path = "/";
  // Every element exists; otherwise the walk stopped at the first missing one.
  bool complete = false;
  // The failure line, when the walk was refused.
  std::string failure;
};

// The mode of a directory the writer makes: what the umask allows, but always enterable and
// writable by its owner and never writable by every user.
mode_t newDirectoryMode(mode_t mask) { return ((0777 & ~mask) | 0700) & ~mode_t{0002}; }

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
// too. With `create`, a missing directory is made (not one a link names: a link leads to what
// exists); without it the walk stops at the first missing element, after checking that the user
// could make it there.
Walk walkTo(const std::string& directory, const WriteEnvironment& environment, bool create) {
  Walk walk;
  auto refuse = [&walk](std::string line) {
    walk.directory.reset(-1);
    walk.failure = std::move(line);
    return std::move(walk);
  };
  auto refuseUnsafe = [&](int fd, const std::string& path) {
    struct stat status;
    if (fstat(fd, &status) != 0) return failureLine(kDirectoryLabel, "stat", path, errno);
    return unsafe(status, path, environment);
  };
  auto startAtRoot = [&]() {
    walk.directory.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    walk.path = "/";
    if (walk.directory.get() < 0) return failureLine(kDirectoryLabel, "open", "/", errno);
    return refuseUnsafe(walk.directory.get(), "/");
  };

  if (std::string line = startAtRoot(); !line.empty()) return refuse(line);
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
      if (element.fromLink) return refuse(failureLine(kDirectoryLabel, "mkdir", path, ENOENT));
      if (!create) {
        if (faccessat(parent, "", W_OK | X_OK, AT_EACCESS | AT_EMPTY_PATH) != 0) {
          return refuse(failureLine(kDirectoryLabel, "mkdir", path, errno));
        }
        return walk;
      }
      // Somebody may make it meanwhile; what stands there is then walked like anything else.
      if (makeDirectory(parent, element.name) != 0 && errno != EEXIST) {
        return refuse(failureLine(kDirectoryLabel, "mkdir", path, errno));
      }
      fd = openat(parent, name, kWalkFlags);
    }
    if (fd < 0 && (errno == ENOTDIR || errno == ELOOP)) {
      struct stat status;
      if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode)) {
        return refuse(failureLine(kDirectoryLabel, "mkdir", path, ENOTDIR));
      }
      if (++links > kLinkLimit) return refuse(failureLine(kDirectoryLabel, "mkdir", path, ELOOP));
      if (std::string line = unsafe(status, path, environment); !line.empty()) {
        return refuse(line);
      }
      std::string target(static_cast<size_t>(status.st_size) + 1, '\0');
      ssize_t length = readlinkat(parent, name, target.data(), target.size());
      if (length < 0) return refuse(failureLine(kDirectoryLabel, "readlink", path, errno));
      // A link changed since it was looked at: take it as it is now, once more.
      if (static_cast<size_t>(length) >= target.size()) {
        pending.push_front(std::move(element));
        continue;
      }
      target.resize(static_cast<size_t>(length));
      std::deque<Element> leads = elementsOf(target, true);
      pending.insert(pending.begin(), leads.begin(), leads.end());
      if (target.starts_with('/')) {
        if (std::string line = startAtRoot(); !line.empty()) return refuse(line);
      }
      continue;
    }
    if (fd < 0) return refuse(failureLine(kDirectoryLabel, "mkdir", path, errno));
    walk.directory.reset(fd);
    walk.path = path;
    if (std::string line = refuseUnsafe(fd, path); !line.empty()) return refuse(line);
  }
  walk.complete = true;
  return walk;
}

// Opens a new file of mode 0600 in `directory` under a name nobody else holds; never opens an
// existing file or follows a link. Returns the descriptor and its name, or -1 with errno set.
int createTemporary(int directory, std::string* name) {
  std::random_device entropy;
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, ".setupsmith-%08x%08x.tmp", entropy(), entropy());
    *name = buffer;
    fd = openat(directory, buffer, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) break;
  }
  return fd;
}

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

// Holds back every signal that can be held while it lives, so none ends the process between the
// creation of the temporary file and its rename or removal. SIGXFSZ stays out: it is ignored
// meanwhile, and a held one would wait and strike once its default action is back.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGXFSZ);
    sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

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

// Writes all of `text`; returns false with errno set when the file takes no more.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Renders the document into a temporary file of the open `directory` (shown as `directoryPath`)
// and renames it to `name`: all or nothing. The document is written as it is rendered, a few tens
// of kilobytes at a time, so even one of millions of labels never sits in memory whole; the
// signals held meanwhile wait for the rendering too, a fraction of a second at most.
WriteOutcome placeDocument(int directory, const std::string& directoryPath, const std::string& name,
                           const std::string& documentPath, const ConfigData& data,
                           const Layout& layout) {
  FileSizeSignalIgnored fileSizeSignalIgnored;
  SignalsHeld held;
  std::string temporary;
  Descriptor file(createTemporary(directory, &temporary));
  if (file.get() < 0) return failure(kFileLabel, kCreateIn, directoryPath, errno);
  std::string temporaryPath = joinPath(directoryPath, temporary);
  auto abandon = [&](std::string_view label, std::string_view operation, std::string_view path) {
    int error = errno;
    file.reset(-1);
    unlinkat(directory, temporary.c_str(), 0);
    return failure(label, operation, path, error);
  };
  // Created 0600, but the umask may have taken more away.
  if (fchmod(file.get(), 0600) != 0) return abandon(kFileLabel, "chmod", temporaryPath);
  bool written = false;
  try {
    written = renderDocument(data, layout,
                             [&](std::string_view part) { return writeAll(file.get(), part); });
  } catch (...) {
    // Out of memory while rendering: the caller reports it; the partial file must not stay.
    file.reset(-1);
    unlinkat(directory, temporary.c_str(), 0);
    throw;
  }
  if (!written) return abandon(kRenderLabel, "write", temporaryPath);
  if (fsync(file.get()) != 0) return abandon(kRenderLabel, "fsync", temporaryPath);
  // On some file systems the data reaches the disk only at close, and a failure shows there.
  if (file.closeNow() != 0) return abandon(kRenderLabel, "write", temporaryPath);
  if (endingSignalPending()) {
    errno = EINTR;
    return abandon(kFileLabel, "rename", documentPath);
  }
  if (renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
    return abandon(kFileLabel, "rename", documentPath);
  }
  // The new name must reach the disk too, or a power loss can leave the old one or none.
  if (fsync(directory) != 0) return failure(kFileLabel, "fsync", directoryPath, errno);
  return {true, "\x1b[1;32mConfiguration YAML file generated successfully at '" +
                    escapeForTerminal(documentPath) + "'!\x1b[0m\n"};
}

bool needsWorkingDirectory(std::string_view outputPath, const WriteEnvironment& environment) {
  return !outputPath.starts_with('/') && environment.workingDirectory.empty();
}

WriteOutcome unknownWorkingDirectory(const WriteEnvironment& environment) {
  return {false,
          "Error determining absolute file path: " + environment.workingDirectoryError + "\n"};
}

}  // namespace

WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, std::string_view outputPath,
                             const WriteEnvironment& environment) {
  std::string timestamp = documentTimestamp(environment.now);
  if (needsWorkingDirectory(outputPath, environment)) return unknownWorkingDirectory(environment);
  DocumentPath document =
      deriveDocumentPath(absolutePath(outputPath, environment.workingDirectory), timestamp);

  Walk walk = walkTo(document.directory, environment, true);
  if (!walk.failure.empty()) return {false, walk.failure};
  // Read access is what fsync of the directory needs; the walk's descriptor has none.
  Descriptor directory(openat(walk.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return failure(kFileLabel, kCreateIn, walk.path, errno);
  if (environment.directoryHeld) environment.directoryHeld();

  data.ArchiveDirectory = document.directory;
  std::string name = document.file.substr(document.file.rfind('/') + 1);
  return placeDocument(directory.get(), walk.path, name, document.file, data, layout);
}

WriteEnvironment processWriteEnvironment() {
  WriteEnvironment environment;
  environment.now = std::time(nullptr);
  environment.user = geteuid();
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
      environment.workingDirectoryError = std::string("getcwd: ") + std::strerror(errno);
      return environment;
    }
    buffer.resize(buffer.size() * 2);
  }
  environment.workingDirectory = buffer.c_str();
  return environment;
}

WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, std::string_view outputPath) {
  return writeConfigYAML(data, layout, outputPath, processWriteEnvironment());
}

std::string checkOutputLocation(std::string_view outputPath, const WriteEnvironment& environment) {
  if (needsWorkingDirectory(outputPath, environment)) {
    return unknownWorkingDirectory(environment).line;
  }
  DocumentPath document = deriveDocumentPath(absolutePath(outputPath, environment.workingDirectory),
                                             documentTimestamp(environment.now));
  Walk walk = walkTo(document.directory, environment, false);
  if (!walk.failure.empty()) return walk.failure;
  if (walk.complete &&
      faccessat(walk.directory.get(), "", R_OK | W_OK | X_OK, AT_EACCESS | AT_EMPTY_PATH) != 0) {
    return failureLine(kFileLabel, kCreateIn, walk.path, errno);
  }
  return {};
}
