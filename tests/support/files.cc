/*
 * Helpers for tests that touch the disk. TempDir makes a private directory with mkdtemp under the
 * system's temporary directory and empties it when destroyed. readFile and writeFile move whole
 * files as raw bytes and throw when they fail.
 */
#include "support/files.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {
namespace fs = std::filesystem;

namespace {

fs::path makePrivateDirectory() {
  std::string pattern = (fs::temp_directory_path() / "setupsmith-test-XXXXXX").string();
  // mkdtemp fills in the trailing XXXXXX in place, so pattern.data() must be writable, and the
  // edited string is the name of the created directory.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  return pattern;
}

}  // namespace

TempDir::TempDir() : path(makePrivateDirectory()) {}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken its own permissions away; give them back so everything can go.
  for (auto it = fs::recursive_directory_iterator(path, ignored);
       !ignored && it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Only directories get owner rwx added back, because remove_all must list and write a
    // directory to delete its entries; every error lands in ignored, which also ends the walk.
    if (it->is_directory(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path, ignored);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

size_t occurrences(std::string_view text, std::string_view part) {
  size_t count = 0;
  // Searching again from at + 1 rather than past the match counts overlaps: "aa" occurs twice in
  // "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::vector<fs::path> everythingUnder(const fs::path& directory) {
  std::vector<fs::path> paths;
  if (!fs::exists(directory)) return paths;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    paths.push_back(entry.path());
  }
  return paths;
}

}  // namespace test_support
