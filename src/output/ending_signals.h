// The signals held while a file is written, so none ends the process with half of it in place.
#pragma once

#include <signal.h>

/// Every signal that can be held but SIGXFSZ, which a write ignores instead
/// (FileSizeSignalIgnored).
sigset_t everyEndingSignal();

/// Whether a signal held back meanwhile will end the process once let through.
bool endingSignalPending();

/// Holds SIGXFSZ off while it lives, so a write past the file-size limit fails with EFBIG instead
/// of ending the process mid-file.
class FileSizeSignalIgnored {
 public:
  /// Ignores SIGXFSZ.
  FileSizeSignalIgnored();
  /// Restores SIGXFSZ's previous action.
  ~FileSizeSignalIgnored();
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction previous_;
};
