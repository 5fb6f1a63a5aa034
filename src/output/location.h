// The directory a file will be written to, prepared before the first question and held until the
// file is in place.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/environment.h"
#include "output/outcome.h"
#include "output/sweeper.h"
#include "posix/descriptor.h"

struct PreparedLocation;

/// A file's directory, made, checked and held open (with a shared flock that tells other runs it
/// is in use). The directories made for it go again unless a file was written in it.
class OutputLocation {
 public:
  /// Removes the directories made for the file unless one was written.
  ~OutputLocation();
  /// Takes the other's directory and duties; the other is left with none.
  OutputLocation(OutputLocation&&) noexcept = default;
  OutputLocation& operator=(OutputLocation&&) = delete;

  /// The directory as the walk reached it, links followed (the path failure lines name).
  const std::string& path() const { return path_; }
  /// The directory the document's path names: the output path's own, unless that means
  /// something only inside this process.
  const std::string& documentDirectory() const { return directoryPath_; }

 private:
  friend PreparedLocation prepareDirectory(std::string absoluteOutput, const std::string& directory,
                                           const WriteEnvironment& environment,
                                           const std::function<void()>& forgetSecrets);
  friend PreparedLocation prepareFileLocation(std::string_view filePath,
                                              const WriteEnvironment& environment,
                                              const std::function<void()>& forgetSecrets);
  friend WriteOutcome placeDocument(OutputLocation& location, const WriteEnvironment& environment,
                                    const std::function<bool(int fd)>& fill);
  friend WriteOutcome writeFileBytes(OutputLocation& location, std::string_view bytes);
  OutputLocation() = default;
  void keepMadeDirectories();

  posix::Descriptor directory_;
  // What the held directory is, to tell whether a path still leads to it.
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::string path_;
  std::string absoluteOutput_;
  std::string directoryPath_;
  std::vector<MadeDirectory> made_;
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

/// Prepares and holds the document's directory for `outputPath`, every directory on the way safe
/// and the missing ones made; the helper process that takes them back calls `forgetSecrets`.
/// On failure nothing it made stays.
PreparedLocation prepareOutputLocation(std::string_view outputPath,
                                       const WriteEnvironment& environment,
                                       const std::function<void()>& forgetSecrets = {});

/// Places what `fill` writes as the document of `location`, named from its output path and the
/// UTC time of `environment`; nothing is written when the path no longer leads to the directory.
WriteOutcome placeDocument(OutputLocation& location, const WriteEnvironment& environment,
                           const std::function<bool(int fd)>& fill);

/// The location of the file named exactly `filePath`, prepared as prepareOutputLocation does a
/// document's; refused as well when a directory stands in the file's place.
PreparedLocation prepareFileLocation(std::string_view filePath, const WriteEnvironment& environment,
                                     const std::function<void()>& forgetSecrets = {});

/// Writes `bytes` to the file of `location` (from prepareFileLocation) as a document is placed:
/// mode 0600, through a temporary file flushed and renamed, all or nothing.
WriteOutcome writeFileBytes(OutputLocation& location, std::string_view bytes);
