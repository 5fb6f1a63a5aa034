#include "output/place.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "output/directory_policy.h"
#include "output/document_path.h"
#include "output/ending_signals.h"
#include "output/temporary_file.h"
#include "posix/signals.h"

namespace {

// The name `name` ("STEM.yaml") takes when another user's file holds it: "STEM-N.yaml".
std::string numberedName(const std::string& name, int number) {
  constexpr std::string_view kExtension = ".yaml";
  return name.substr(0, name.size() - kExtension.size()) + "-" + std::to_string(number) +
         std::string(kExtension);
}

// As many numbered names as are tried before the write is given up.
constexpr int kNumberedNames = 10000;

// Puts the complete `file` in place as `name` of `directory`: onto the name, replacing what is
// there, as a second run in the same second replaces the first one's document; or, where the
// name belongs to another user in a sticky directory (EPERM), under the first free numbered
// name, replacing nothing. Returns the path it was placed at, `documentPath` or its numbered
// form; on failure an outcome that says why.
WriteOutcome putInPlace(TemporaryFile& file, const std::string& name,
                        const std::string& documentPath) {
  if (file.renameTo(name) == 0) return {WriteStep::kDone, {}, documentPath, 0, {}};
  if (errno != EPERM) return failedAt(WriteStep::kFile, "rename", documentPath, errno);
  const std::string directoryPart = documentPath.substr(0, documentPath.size() - name.size());
  for (int number = 1; number <= kNumberedNames; ++number) {
    std::string numbered = numberedName(name, number);
    if (file.placeAs(numbered) == 0) {
      return {WriteStep::kDone, {}, directoryPart + numbered, 0, {}};
    }
    if (errno != EEXIST)
      return failedAt(WriteStep::kFile, "rename", directoryPart + numbered, errno);
  }
  return failedAt(WriteStep::kFile, "rename", documentPath, EEXIST);
}

}  // namespace

// The file carries no access control list: a default one of the directory would otherwise give
// it one that a later chmod opens. Signals that would end the process are held meanwhile, and one
// that came stops the rename, so the file appears only complete and no temporary file outlives
// the process.
WriteOutcome placeFile(int directory, const std::string& directoryPath, const std::string& name,
                       const std::string& filePath, const std::function<bool(int fd)>& fill) {
  FileSizeSignalIgnored fileSizeSignalIgnored;
  posix::SignalsHeld held(everyEndingSignal());
  TemporaryFile file(directory);
  if (file.get() < 0) return failedAt(WriteStep::kFile, kCreateIn, directoryPath, errno);
  std::string temporaryPath = joinPath(directoryPath, file.name());
  if (fremovexattr(file.get(), kAccessACL) != 0 && errno != ENODATA && errno != ENOTSUP) {
    return failedAt(WriteStep::kFile, "removexattr", temporaryPath, errno);
  }
  // Created 0600, but the umask may have taken more away.
  if (fchmod(file.get(), 0600) != 0)
    return failedAt(WriteStep::kFile, "chmod", temporaryPath, errno);
  if (!fill(file.get())) return failedAt(WriteStep::kRender, "write", temporaryPath, errno);
  if (fsync(file.get()) != 0) return failedAt(WriteStep::kRender, "fsync", temporaryPath, errno);
  // On some file systems the data reaches the disk only at close, and a failure shows there.
  if (file.close() != 0) return failedAt(WriteStep::kRender, "write", temporaryPath, errno);
  if (endingSignalPending()) return failedAt(WriteStep::kFile, "rename", filePath, EINTR);
  WriteOutcome placed = putInPlace(file, name, filePath);
  if (!placed.ok()) return placed;
  // The new name must reach the disk too, or a power loss can leave the old one or none.
  if (fsync(directory) != 0) return failedAt(WriteStep::kFile, "fsync", directoryPath, errno);
  return placed;
}
