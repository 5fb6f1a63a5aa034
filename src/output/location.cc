#include "output/location.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "output/document_path.h"
#include "output/place.h"
#include "output/walk.h"
#include "posix/write_all.h"
#include "text/escape.h"

using posix::Descriptor;

namespace {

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

bool needsWorkingDirectory(std::string_view outputPath, const WriteEnvironment& environment) {
  return !outputPath.starts_with('/') && environment.workingDirectory.empty();
}

WriteOutcome unknownWorkingDirectory(const WriteEnvironment& environment) {
  return failedAt(WriteStep::kAbsolutePath, "getcwd", {}, environment.workingDirectoryError);
}

}  // namespace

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
// document, the output path its name is derived from). The sweeper starts before the first
// directory is made. A directory path through a link that means something only to this process
// (/proc/self/, /dev/fd/) is replaced by the directory's own path, which the document then names.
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
      return {std::nullopt, failedAt(WriteStep::kFile, kCreateIn, walk.path, errno)};
    }
    location.directory_.reset(
        openat(walk.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status;
    if (location.directory_.get() < 0 || fstat(location.directory_.get(), &status) != 0) {
      return {std::nullopt, failedAt(WriteStep::kFile, kCreateIn, walk.path, errno)};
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
              refusedAt(directory, "no longer leads to the directory prepared for it, " +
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

// The document replaces whatever holds its name, a symbolic link included (not followed); where
// another user's file holds it in a sticky directory, it takes the first free numbered name.
WriteOutcome placeDocument(OutputLocation& location, const WriteEnvironment& environment,
                           const std::function<bool(int fd)>& fill) {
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
  std::string name = baseName(file);
  WriteOutcome outcome =
      placeFile(location.directory_.get(), location.path_, name, joinPath(directory, name), fill);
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
  std::string name = baseName(file);
  if (prepared.location &&
      (name.empty() || (fstatat(prepared.location->directory_.get(), name.c_str(), &status,
                                AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISDIR(status.st_mode)))) {
    return {std::nullopt, failedAt(WriteStep::kFile, "open", file, EISDIR)};
  }
  return prepared;
}

WriteOutcome writeFileBytes(OutputLocation& location, std::string_view bytes) {
  const std::string& file = location.absoluteOutput_;
  std::string name = baseName(file);
  WriteOutcome outcome =
      placeFile(location.directory_.get(), location.path_, name, file,
                [bytes](int descriptor) { return posix::writeAll(descriptor, bytes); });
  if (outcome.ok()) location.keepMadeDirectories();
  return outcome;
}
