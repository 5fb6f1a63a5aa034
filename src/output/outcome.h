// What a write, or its preparation, came to, and the line that reports it.
#pragma once

#include <string>
#include <string_view>

/// The step of a write that failed, which names the failure in its line.
enum class WriteStep {
  /// Nothing failed: the file is complete.
  kDone,
  /// The working directory, for a relative path: "Error determining absolute file path:".
  kAbsolutePath,
  /// A directory on the way, made or refused: "Error creating directory:".
  kDirectory,
  /// The file, or the directory's readiness to take one: "Error creating file:".
  kFile,
  /// Writing the file's bytes: "Error executing template:".
  kRender,
};

/// What a write, or its preparation, came to.
struct WriteOutcome {
  /// The step that failed; kDone when the file was written.
  WriteStep failed = WriteStep::kDone;
  /// The operation that failed: a system call ("mkdir", "rename", "getcwd") or "create a file
  /// in"; empty when a directory was refused as unsafe.
  std::string operation;
  /// The file's path when it was written; otherwise the path the failure is about (none for
  /// the working directory).
  std::string path;
  /// The system's error number of the failed operation; 0 when a directory was refused.
  int error = 0;
  /// Why the directory at `path` is refused, when no operation failed: "is writable by other
  /// users; choose a private directory".
  std::string reason;

  /// True when the file was written.
  bool ok() const { return failed == WriteStep::kDone; }
};

/// The operation named when no file can be made in a directory, before or during the write.
inline constexpr char kCreateIn[] = "create a file in";

/// The outcome of `operation` on `path` failing at `step` with the system's `error`.
WriteOutcome failedAt(WriteStep step, std::string_view operation, std::string_view path, int error);

/// The outcome of a directory at `path` refused as unsafe, for `reason`.
WriteOutcome refusedAt(const std::string& path, std::string reason);

/// The one line that reports `outcome`, without colour or line feed; paths are escaped for the
/// terminal.
std::string outcomeText(const WriteOutcome& outcome);
