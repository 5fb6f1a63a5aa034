#include "document/writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "document/document_path.h"
#include "document/render.h"
#include "text/escape.h"

namespace {

WriteOutcome failure(std::string_view label, std::string_view operation, std::string_view path,
                     int error) {
  std::string line(label);
  line += ' ';
  line += operation;
  line += ' ';
  line += escapeForTerminal(path);
  line += ": ";
  line += std::strerror(error);
  line += '\n';
  return {false, line};
}

// Creates `directory` and its missing ancestors; returns the path that could not be made, with
// errno set, or an empty string.
std::string makeDirectories(const std::string& directory) {
  size_t end = 0;
  while (end != std::string::npos) {
    end = directory.find('/', end + 1);
    std::string prefix = directory.substr(0, end);
    struct stat status;
    if (stat(prefix.c_str(), &status) == 0) {
      if (S_ISDIR(status.st_mode)) continue;
      errno = ENOTDIR;
      return prefix;
    }
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return prefix;
    // Somebody may have made it meanwhile; it must be a directory now.
    if (stat(prefix.c_str(), &status) != 0) return prefix;
    if (!S_ISDIR(status.st_mode)) {
      errno = ENOTDIR;
      return prefix;
    }
  }
  return {};
}

// Opens a new file of mode 0600 in `directory` under a name nobody else holds; never opens an
// existing file or follows a link. Returns the descriptor and its path, or -1 with errno set.
int createTemporary(const std::string& directory, std::string* path) {
  std::random_device entropy;
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, ".setupsmith-%08x%08x.tmp", entropy(), entropy());
    *path = directory;
    if (directory != "/") *path += '/';
    *path += name;
    fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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

}  // namespace

WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, std::string_view outputPath,
                             const WriteEnvironment& environment) {
  std::string timestamp = documentTimestamp(environment.now);

  if (!outputPath.starts_with('/') && environment.workingDirectory.empty()) {
    return {false,
            "Error determining absolute file path: " + environment.workingDirectoryError + "\n"};
  }
  DocumentPath document =
      deriveDocumentPath(absolutePath(outputPath, environment.workingDirectory), timestamp);

  std::string failed = makeDirectories(document.directory);
  if (!failed.empty()) return failure("Error creating directory:", "mkdir", failed, errno);

  data.ArchiveDirectory = document.directory;

  std::string temporary;
  int fd = createTemporary(document.directory, &temporary);
  if (fd < 0) return failure("Error creating file:", "open", temporary, errno);
  int error = 0;
  FileSizeSignalIgnored fileSizeSignalIgnored;
  bool written;
  try {
    written = renderDocument(data, layout, [&](std::string_view text) {
      if (writeAll(fd, text)) return true;
      error = errno;
      return false;
    });
  } catch (...) {
    // Memory can run out while rendering; no half-written document stays behind.
    close(fd);
    unlink(temporary.c_str());
    throw;
  }
  // On some file systems the data reaches the disk only at close, and a failure shows there.
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(temporary.c_str());
    return failure("Error executing template:", "write", temporary, error);
  }
  if (rename(temporary.c_str(), document.file.c_str()) != 0) {
    error = errno;
    unlink(temporary.c_str());
    return failure("Error creating file:", "rename", document.file, error);
  }
  return {true, "\x1b[1;32mConfiguration YAML file generated successfully at '" +
                    escapeForTerminal(document.file) + "'!\x1b[0m\n"};
}

WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, std::string_view outputPath) {
  WriteEnvironment environment;
  environment.now = std::time(nullptr);
  // A working directory longer than any buffer we offer is possible; grow until it fits.
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      environment.workingDirectoryError = std::string("getcwd: ") + std::strerror(errno);
      return writeConfigYAML(data, layout, outputPath, environment);
    }
    buffer.resize(buffer.size() * 2);
  }
  environment.workingDirectory = buffer.c_str();
  return writeConfigYAML(data, layout, outputPath, environment);
}
