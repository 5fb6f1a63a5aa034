/*
 * Creates a file of mode 0600 under a random hidden name in a directory held open. The object
 * removes it when it goes, unless renameTo or placeAs gave it its final name. Both mark that by
 * clearing the name the destructor checks.
 */
#include "output/temporary_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

std::string temporaryName() {
  std::random_device entropy;
  char buffer[40];
  // Two 32-bit draws give 16 hex digits, so the name is 32 characters and fits the buffer.
  std::snprintf(buffer, sizeof buffer, ".setupsmith-%08x%08x.tmp", entropy(), entropy());
  return buffer;
}

TemporaryFile::TemporaryFile(int directory) : directory_(directory) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporaryName();
    file_.reset(openat(directory, name.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file_.get() >= 0) {
      name_ = std::move(name);
      return;
    }
    // Only a name already taken leads to another of the 100 tries; any other error stops with
    // get() at -1.
    if (errno != EEXIST) return;
  }
}

TemporaryFile::~TemporaryFile() {
  if (name_.empty()) return;
  int error = errno;
  file_.reset(-1);
  unlinkat(directory_, name_.c_str(), 0);
  errno = error;
}

int TemporaryFile::renameTo(const std::string& name) {
  int renamed = renameat(directory_, name_.c_str(), directory_, name.c_str());
  if (renamed == 0) name_.clear();
  return renamed;
}

// Where the file system refuses RENAME_NOREPLACE, a hard link followed by the removal of the
// temporary name does the same.
int TemporaryFile::placeAs(const std::string& name) {
  int placed = renameat2(directory_, name_.c_str(), directory_, name.c_str(), RENAME_NOREPLACE);
  // EINVAL is taken as the file system refusing the flag; linkat then fails with EEXIST when the
  // name is held.
  if (placed != 0 && errno == EINVAL) {
    placed = linkat(directory_, name_.c_str(), directory_, name.c_str(), 0);
    if (placed == 0) unlinkat(directory_, name_.c_str(), 0);
  }
  if (placed == 0) name_.clear();
  return placed;
}
