// Writing the configuration document: naming it, making its directory, and filling it.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/config_data.h"
#include "document/layouts.h"
#include "posix/descriptor.h"

/// The step of a write that failed, which names the failure in its line.
enum class WriteStep {
  /// Nothing failed: the document is complete.
  kDone,
  /// The working directory, for a relative path: "Error determining absolute file path:".
  kAbsolutePath,
  /// A directory on the way, made or refused: "Error creating directory:".
  kDirectory,
  /// The file, or the directory's readiness to take one: "Error creating file:".
  kFile,
  /// Writing the rendered document: "Error executing template:".
  kRender,
};

/// What a write, or its preparation, came to.
struct WriteOutcome {
  /// The step that failed; kDone when the document was written.
  WriteStep failed = WriteStep::kDone;
  /// The operation that failed: a system call ("mkdir", "rename", "getcwd") or "create a file
  /// in"; empty when a directory was refused as unsafe.
  std::string operation;
  /// The document's path when it was written; otherwise the path the failure is about (none for
  /// the working directory).
  std::string path;
  /// The system's error number of the failed operation; 0 when a directory was refused.
  int error = 0;
  /// Why the directory at `path` is refused, when no operation failed: "is writable by other
  /// users; choose a private directory".
  std::string reason;

  /// True when the document was written.
  bool ok() const { return failed == WriteStep::kDone; }
};

/// The text of the one line that reports `outcome`, without colour or line feed: "Configuration
/// YAML file generated successfully at '<path>'!", or the step's label, a blank and the failure
/// (operation, path and the system's reason; or path and reason for a refused directory). Paths
/// are escaped for the terminal.
std::string outcomeText(const WriteOutcome& outcome);

/// The clock, working directory and users a write uses, so tests can fix them.
struct WriteEnvironment {
  /// The clock: the moment it is called, in seconds since the epoch. The writer reads it once,
  /// when the write starts.
  std::function<std::time_t()> clock;
  /// The absolute working directory; empty when it cannot be determined.
  std::string workingDirectory;
  /// Why the working directory cannot be determined (getcwd's error number), when
  /// `workingDirectory` is empty.
  int workingDirectoryError = 0;
  /// The user the program acts as (its effective user ID); directories it owns are safe.
  uid_t user = 0;
  /// The user sudo runs the program for (SUDO_UID), whose directories are safe too; none when
  /// the program does not run under sudo.
  std::optional<uid_t> sudoUser;
  /// Whether `group` is a user private group of `owner`: `owner` its one member, counting its
  /// listed members and the users whose primary group it is, and no password to join it by.
  /// Group write on a directory of `owner` is then no other user's. Empty: no group is.
  std::function<bool(gid_t group, uid_t owner)> privateGroup;
  /// Called once the document's directory is open and checked, before anything is made in it.
  /// Empty in the program; tests swap directories here to show that the write stays where the
  /// check was made.
  std::function<void()> directoryHeld;
};

/// The environment of this process: the system clock, the working directory, the effective user
/// ID, SUDO_UID (when it is a number) and the system's user and group database.
WriteEnvironment processWriteEnvironment();

/// The rule of processWriteEnvironment's `privateGroup`, over the whole group database: every
/// entry with the gid `group` that getgrent gives, the members and administrators /etc/gshadow
/// lists for it where it can be read, and every user whose primary group it is must be `owner`
/// (a user of the same uid), at least one must be there, and /etc/gshadow (or the group entry
/// itself) must give the group no password.
bool isUserPrivateGroup(gid_t group, uid_t owner);

/// Either a held location or why there is none (below).
struct PreparedLocation;

/// The directory a document will be written to, made and held open from before the first
/// question, so nobody can take its name while the questions are answered, and held with a
/// shared lock (flock) that tells other runs it is in use. When it goes without a document
/// written in it, the directories made for it are removed if they are still the ones made (same
/// device and inode under the same name), empty, and locked by no other run; when the process
/// ends without running destructors (a signal, a crash, SIGKILL) a small process started before
/// the first directory was made does the same.
class OutputLocation {
 public:
  /// Removes the directories made for the document unless one was written.
  ~OutputLocation();
  /// Takes the other's directory and duties; the other is left with none.
  OutputLocation(OutputLocation&&) noexcept = default;
  OutputLocation& operator=(OutputLocation&&) = delete;

  /// The directory as the walk reached it, links followed (the path failure lines name).
  const std::string& path() const { return path_; }

  /// A directory made for the document: the directory it was made in, held open, its name,
  /// and the device and inode that tell it from a directory put in its place.
  struct Made {
    posix::Descriptor parent;
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
  };

 private:
  friend PreparedLocation prepareOutputLocation(std::string_view outputPath,
                                                const WriteEnvironment& environment,
                                                const std::function<void()>& forgetSecrets);
  friend PreparedLocation prepareDirectory(std::string absoluteOutput, const std::string& directory,
                                           const WriteEnvironment& environment,
                                           const std::function<void()>& forgetSecrets);
  friend PreparedLocation prepareFileLocation(std::string_view filePath,
                                              const WriteEnvironment& environment,
                                              const std::function<void()>& forgetSecrets);
  friend WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout,
                                      OutputLocation& location,
                                      const WriteEnvironment& environment);
  friend WriteOutcome writeFileBytes(OutputLocation& location, std::string_view bytes);
  OutputLocation() = default;
  void keepMadeDirectories();

  posix::Descriptor directory_;
  // What the held directory is, to tell whether a path still leads to it.
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::string path_;
  std::string absoluteOutput_;
  // The directory the document's path and `archive-directory` name: the output path's, or the
  // directory's own path where that meant something only inside this process.
  std::string directoryPath_;
  std::vector<Made> made_;
  // The socket to the process that removes the directories made if this one ends first.
  posix::Descriptor sweeper_;
};

/// Either a held location or why there is none.
struct PreparedLocation {
  /// The location, when the checks passed.
  std::optional<OutputLocation> location;
  /// Otherwise the failure, as the writer would report it.
  WriteOutcome failure;
};

/// Prepares the document's directory for `outputPath`. The way from "/" to that directory is
/// walked one directory at a time, each opened relative to the one before, so no path is looked
/// up twice; symbolic links are followed by the walk itself (procfs links included). Every
/// directory on the way must be safe: writable by no other user unless it is sticky (group write
/// is accepted only from a user private group of the owner, never through an access control
/// list), and owned by `environment.user`, root or `environment.sudoUser` (as must every link
/// followed). Group write, the owning group's access control entry and named group entries are
/// judged by `environment.privateGroup`; a named user entry that is not the owner's or root's
/// and grants write (its permissions and the mask both) is refused, naming the entry. Missing
/// directories are made with ((0777 & ~umask) | 0700) & ~0022 and no access control list. The
/// document's directory must be one the user can read and write. A path through /proc/self/,
/// /proc/thread-self/, /proc/<this process>/ or /dev/fd/, which means something only to this
/// process, is replaced by the directory's own path. The process that takes the directories back
/// starts before the first is made, and calls `forgetSecrets` at once. On failure nothing it made
/// stays.
PreparedLocation prepareOutputLocation(std::string_view outputPath,
                                       const WriteEnvironment& environment,
                                       const std::function<void()>& forgetSecrets = {});

/// Writes `layout` rendered with `data` into `location`, under the name derived from the output
/// path and the UTC time of `environment`, and sets `data.ArchiveDirectory` to the document's
/// directory before rendering. When the output path no longer leads to the directory held (moved
/// or replaced meanwhile), nothing is written and the failure names both. The document (mode
/// 0600 whatever the umask, no access control list) is written to a new file in that directory,
/// flushed to disk and renamed onto its name, replacing whatever is there (a symbolic link is
/// replaced, not followed); where another user's name there cannot be replaced (a sticky
/// directory), it takes the first free name "STEM-TIMESTAMP-N.yaml" instead, replacing nothing.
/// The directory is flushed after. The
/// document is rendered straight into that file, a few tens of kilobytes at a time. Signals that
/// would end the process are held from the file's creation to its rename, and one that came
/// meanwhile stops the rename, so the document appears only complete and no temporary file
/// outlives the process. On any failure nothing it created in the directory stays and an
/// existing document is left as it was. Prints nothing and never ends the process.
WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, OutputLocation& location,
                             const WriteEnvironment& environment);

/// The location of the file named exactly `filePath` (no time in its name): its directory
/// prepared, checked and held as prepareOutputLocation does a document's. Refused as well when
/// a directory stands in the file's place.
PreparedLocation prepareFileLocation(std::string_view filePath, const WriteEnvironment& environment,
                                     const std::function<void()>& forgetSecrets = {});

/// Writes `bytes` to the file of `location` (from prepareFileLocation) as writeConfigYAML writes
/// a document: mode 0600, through a temporary file flushed and renamed, all or nothing.
WriteOutcome writeFileBytes(OutputLocation& location, std::string_view bytes);

/// prepareOutputLocation, then writeConfigYAML into the location, for a caller with no questions
/// to ask in between.
WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, std::string_view outputPath,
                             const WriteEnvironment& environment);
