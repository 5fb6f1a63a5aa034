// Writing the configuration document: naming it, making its directory, and filling it.
#pragma once

#include <ctime>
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

/// The clock and working directory a write uses, so tests can fix both.
struct WriteEnvironment {
  /// The moment the write starts, in seconds since the epoch.
  std::time_t now = 0;
  /// The absolute working directory; empty when it cannot be determined.
  std::string workingDirectory;
  /// Why the working directory cannot be determined, when `workingDirectory` is empty.
  std::string workingDirectoryError;
};

/// Writes `layout` rendered with `data` to the document path derived from `outputPath` and the
/// UTC time of `environment`, creating missing directories (0777 before the umask), and sets
/// `data.ArchiveDirectory` to the document's directory before rendering. The document appears
/// only complete: it is written to a new file (mode 0600) in its directory and renamed onto the
/// document path, replacing whatever is there (a symbolic link is replaced, not followed); on any
/// failure that file is removed and an existing document is left as it was. Prints nothing and
/// never ends the process.
WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, std::string_view outputPath,
                             const WriteEnvironment& environment);

/// writeConfigYAML with the system clock and the process's working directory.
WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, std::string_view outputPath);
