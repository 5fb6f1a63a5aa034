#include "output/walk.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <string_view>
#include <utility>

#include "output/directory_policy.h"
#include "output/document_path.h"
#include "output/temporary_file.h"

using posix::Descriptor;

namespace {

// As many symbolic links as the kernel itself follows in one lookup.
constexpr int kLinkLimit = 40;

// The mode of a directory the writer makes: what the umask allows, but always enterable and
// writable by its owner and never writable by anyone else.
mode_t newDirectoryMode(mode_t mask) { return ((0777 & ~mask) | 0700) & ~mode_t{0022}; }

// Takes away the access control lists a new directory inherited from a default one in its parent
// and gives it newDirectoryMode(`mask`): what it grants is what its mode says, and what is made
// in it inherits nothing.
bool withoutInheritedLists(int directory, mode_t mask) {
  for (const char* list : {kAccessACL, kDefaultACL}) {
    if (fremovexattr(directory, list) != 0 && errno != ENODATA && errno != ENOTSUP) return false;
  }
  return fchmod(directory, newDirectoryMode(mask)) == 0;
}

// Makes the directory `name` in `parent` with mode 0700 whatever the umask, which is set aside
// for the one call (the program has one thread) and stored in `*mask`; false with errno on
// failure.
bool makeBare(int parent, const std::string& name, mode_t* mask) {
  *mask = umask(0);
  int result = mkdirat(parent, name.c_str(), 0700);
  umask(*mask);
  return result == 0;
}

// Opens the directory `name` just made in `parent`, announces it to the sweeper as made, and
// makes it private (withoutInheritedLists); none with errno on failure.
Descriptor madePrivate(int parent, const std::string& name, mode_t mask, int sweeper,
                       struct stat* status) {
  Descriptor directory(
      openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (directory.get() < 0 || fstat(directory.get(), status) != 0) return Descriptor();
  tell(sweeper, {.kind = 'M', .device = status->st_dev, .inode = status->st_ino});
  if (!withoutInheritedLists(directory.get(), mask)) return Descriptor();
  return directory;
}

// Makes `name` in `parent` with exactly newDirectoryMode and no access control list, and records
// it in `made`; -1 with errno on failure (EEXIST when something already holds the name). It is
// made under a temporary name, announced to the sweeper beforehand, so that a run killed at any
// moment leaves nothing the sweeper does not know of; it gets its name only once private, and
// never takes the place of anything. A file system without RENAME_NOREPLACE gets it under its
// name straight away.
int makeDirectory(int parent, const std::string& name, int sweeper,
                  std::vector<MadeDirectory>* made) {
  SweeperNote note{.kind = 'T'};
  std::string temporary = temporaryName();
  std::snprintf(note.temporary, sizeof note.temporary, "%s", temporary.c_str());
  std::snprintf(note.name, sizeof note.name, "%s", name.c_str());
  tell(sweeper, note, parent);
  mode_t mask;
  if (!makeBare(parent, temporary, &mask)) return -1;
  auto fail = [&](int error) {
    unlinkat(parent, temporary.c_str(), AT_REMOVEDIR);
    errno = error;
    return -1;
  };
  struct stat status;
  Descriptor directory = madePrivate(parent, temporary, mask, sweeper, &status);
  if (directory.get() < 0) return fail(errno);
  if (renameat2(parent, temporary.c_str(), parent, name.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL) return fail(errno);
    if (unlinkat(parent, temporary.c_str(), AT_REMOVEDIR) != 0) return -1;
    if (!makeBare(parent, name, &mask)) return -1;
    directory = madePrivate(parent, name, mask, sweeper, &status);
    if (directory.get() < 0) return -1;
  }
  made->push_back(
      {Descriptor(fcntl(parent, F_DUPFD_CLOEXEC, 0)), name, status.st_dev, status.st_ino});
  return 0;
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

constexpr int kWalkFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One walk: the directory reached so far and the elements still to walk, which a symbolic link
// extends with its target's.
class Walker {
 public:
  Walker(const WriteEnvironment& environment, int sweeper, std::vector<MadeDirectory>* made)
      : environment_(environment), sweeper_(sweeper), made_(made) {}

  Walk run(const std::string& directory) {
    if (WriteOutcome outcome = startAtRoot(); !outcome.ok()) return refuse(std::move(outcome));
    pending_ = elementsOf(directory, false);
    while (!pending_.empty()) {
      Element element = std::move(pending_.front());
      pending_.pop_front();
      if (WriteOutcome outcome = step(std::move(element)); !outcome.ok()) {
        return refuse(std::move(outcome));
      }
    }
    return std::move(walk_);
  }

 private:
  Walk refuse(WriteOutcome outcome) {
    walk_.directory.reset(-1);
    walk_.failure = std::move(outcome);
    return std::move(walk_);
  }

  WriteOutcome checked(int fd, const std::string& path) {
    struct stat status;
    if (fstat(fd, &status) != 0) return failedAt(WriteStep::kDirectory, "stat", path, errno);
    return unsafeDirectory(fd, status, path, environment_);
  }

  WriteOutcome startAtRoot() {
    walk_.directory.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    walk_.path = "/";
    if (walk_.directory.get() < 0) return failedAt(WriteStep::kDirectory, "open", "/", errno);
    return checked(walk_.directory.get(), "/");
  }

  // Opens `element` in the directory reached, making it when missing, and checks it; a link is
  // followed instead.
  WriteOutcome step(Element element) {
    const int parent = walk_.directory.get();
    const char* name = element.name.c_str();
    std::string path =
        element.name == ".." ? parentPath(walk_.path) : joinPath(walk_.path, element.name);
    int fd = openat(parent, name, kWalkFlags);
    if (fd < 0 && errno == ENOENT) {
      // A link leads to what exists: what it names is never made.
      if (element.fromLink) return failedAt(WriteStep::kDirectory, "mkdir", path, ENOENT);
      // Somebody may make it meanwhile; what stands there is then walked like anything else.
      if (makeDirectory(parent, element.name, sweeper_, made_) != 0 && errno != EEXIST) {
        return failedAt(WriteStep::kDirectory, "mkdir", path, errno);
      }
      fd = openat(parent, name, kWalkFlags);
    }
    if (fd < 0 && (errno == ENOTDIR || errno == ELOOP)) return followLink(std::move(element), path);
    if (fd < 0) return failedAt(WriteStep::kDirectory, "mkdir", path, errno);
    walk_.directory.reset(fd);
    walk_.path = path;
    return checked(fd, path);
  }

  // Puts the target of the link `element` (at `path`) before the elements still to walk, once
  // the link itself is found safe; an absolute target starts again at the root.
  WriteOutcome followLink(Element element, const std::string& path) {
    const int parent = walk_.directory.get();
    const char* name = element.name.c_str();
    struct stat status;
    if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode)) {
      return failedAt(WriteStep::kDirectory, "mkdir", path, ENOTDIR);
    }
    if (++links_ > kLinkLimit) return failedAt(WriteStep::kDirectory, "mkdir", path, ELOOP);
    if (WriteOutcome outcome = unsafeDirectory(-1, status, path, environment_); !outcome.ok()) {
      return outcome;
    }
    // procfs gives its links (/proc/self/cwd) the size 0: they get room for any path.
    size_t room = status.st_size > 0 ? static_cast<size_t>(status.st_size) + 1 : PATH_MAX;
    std::string target(room, '\0');
    ssize_t length = readlinkat(parent, name, target.data(), target.size());
    if (length < 0) return failedAt(WriteStep::kDirectory, "readlink", path, errno);
    // A link changed since it was looked at: take it as it is now, once more.
    if (static_cast<size_t>(length) >= target.size()) {
      pending_.push_front(std::move(element));
      return {};
    }
    target.resize(static_cast<size_t>(length));
    std::deque<Element> leads = elementsOf(target, true);
    pending_.insert(pending_.begin(), leads.begin(), leads.end());
    if (target.starts_with('/')) return startAtRoot();
    return {};
  }

  const WriteEnvironment& environment_;
  const int sweeper_;
  std::vector<MadeDirectory>* const made_;
  Walk walk_;
  std::deque<Element> pending_;
  int links_ = 0;
};

}  // namespace

// Each element is opened relative to the directory before it without following links, so no
// path is looked up twice and every directory a link's target passes through is checked too.
Walk walkTo(const std::string& directory, const WriteEnvironment& environment, int sweeper,
            std::vector<MadeDirectory>* made) {
  return Walker(environment, sweeper, made).run(directory);
}
