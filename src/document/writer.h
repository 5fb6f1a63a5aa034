// Writing the configuration document: naming it, making its directory, and filling it.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "document/config_data.h"
#include "document/layouts.h"

/// What a write came to.
struct WriteOutcome {
  /// True when the document is complete at its path.
  bool ok = false;
  /// The one line to print on standard output, with its line feed: the bold-green success line
  /// naming the document, or the plain failure line (label, blank, operation, path and reason).
  std::string line;
};

/// The clock, working directory and users a write uses, so tests can fix them.
struct WriteEnvironment {
  /// The moment the write starts, in seconds since the epoch.
  std::time_t now = 0;
  /// The absolute working directory; empty when it cannot be determined.
  std::string workingDirectory;
  /// Why the working directory cannot be determined, when `workingDirectory` is empty.
  std::string workingDirectoryError;
  /// The user the program acts as (its effective user ID); directories it owns are safe.
  uid_t user = 0;
  /// The user sudo runs the program for (SUDO_UID), whose directories are safe too; none when
  /// the program does not run under sudo.
  std::optional<uid_t> sudoUser;
  /// Called once the document's directory is open and checked, before anything is made in it.
  /// Empty in the program; tests swap directories here to show that the write stays where the
  /// check was made.
  std::function<void()> directoryHeld;
};

/// The environment of this process: the system clock, the working directory, the effective user
/// ID and SUDO_UID (when it is a number).
WriteEnvironment processWriteEnvironment();

/// Writes `layout` rendered with `data` to the document path derived from `outputPath` and the
/// UTC time of `environment`, and sets `data.ArchiveDirectory` to the document's directory before
/// rendering. The way from "/" to that directory is walked one directory at a time, each opened
/// relative to the one before, so no path is looked up twice; symbolic links are followed by the
/// walk itself. Every directory on the way must be safe: not writable by other users unless it
/// is sticky, and owned by `environment.user`, root or `environment.sudoUser` (as must every link
/// followed). Missing directories are made with ((0777 & ~umask) | 0700) & ~0002. The document
/// (mode 0600 whatever the umask) is written to a new file in that directory, flushed to disk and
/// renamed onto its name, replacing whatever is there (a symbolic link is replaced, not
/// followed); the directory is flushed after. The document is rendered straight into that file,
/// a few tens of kilobytes at a time. Signals that would end the process are held from the
/// file's creation to its rename, and one that came meanwhile stops the rename, so the document
/// appears only complete and no temporary file outlives the process. On any failure nothing it created
/// in the directory stays and an existing document is left as it was. Prints nothing and never
/// ends the process.
WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, std::string_view outputPath,
                             const WriteEnvironment& environment);

/// writeConfigYAML in processWriteEnvironment().
WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, std::string_view outputPath);

/// Checks, before any question is asked and without making anything, that writeConfigYAML can
/// write for `outputPath`: the document's directory, or its nearest existing ancestor, is a
/// directory the user can write (and the document's directory one it can read), and every
/// directory on the way is safe. Returns the failure line writeConfigYAML would print for the
/// same state, or an empty string. The document's own name holds the time of writing, so it is
/// not checked.
std::string checkOutputLocation(std::string_view outputPath, const WriteEnvironment& environment);
