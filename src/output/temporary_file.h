// A new private file under a name nobody else holds, removed again unless it was given its name.
#pragma once

#include <string>

#include "posix/descriptor.h"

/// A name nobody else holds in a directory, for a file or directory not yet in place.
std::string temporaryName();

/// A new file of mode 0600 in a directory, never an existing file or a link followed; it goes
/// again with the object unless it was renamed.
class TemporaryFile {
 public:
  /// Creates the file in `directory`; on failure get() is -1 and errno tells why.
  explicit TemporaryFile(int directory);
  /// Removes the file unless it was renamed, errno kept.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  /// The open file, or -1.
  int get() const { return file_.get(); }
  /// Its temporary name in the directory.
  const std::string& name() const { return name_; }
  /// Closes the file, keeping its name; close's own result.
  int close() { return file_.closeNow(); }
  /// Renames the file to `name` in its directory, replacing what is there; renameat's result.
  int renameTo(const std::string& name);
  /// Gives the file the name `name` only if nothing holds it: -1 with EEXIST when something does.
  int placeAs(const std::string& name);

 private:
  int directory_;
  posix::Descriptor file_;
  std::string name_;
};
