// Files for tests: private temporary directories, whole-file reads and writes, and listings.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

/// A fresh directory of its own under the system's temporary directory, made with mkdtemp so
/// that nobody else can have planted anything in it; removed with everything in it when the
/// object goes, whether the test passed or not.
class TempDir {
 public:
  /// Makes the directory; throws when it cannot.
  TempDir();
  /// Removes the directory and everything under it; never throws.
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The directory.
  const std::filesystem::path path;
};

/// The whole content of the file at `path`; throws when it cannot be read.
std::string readFile(const std::filesystem::path& path);

/// Replaces the file at `path` with `content`; throws when it cannot be written.
void writeFile(const std::filesystem::path& path, std::string_view content);

/// How many times `part` occurs in `text`, overlapping occurrences included.
size_t occurrences(std::string_view text, std::string_view part);

/// Every path under `directory`, directories included, in no particular order; none when it
/// does not exist.
std::vector<std::filesystem::path> everythingUnder(const std::filesystem::path& directory);

}  // namespace test_support
