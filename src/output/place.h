// Putting a complete file in place: written to a temporary file, flushed and renamed onto its
// name, all or nothing.
#pragma once

#include <functional>
#include <string>

#include "output/outcome.h"

/// Writes what `fill` writes to the descriptor it is given into a new 0600 file of the open
/// `directory` (shown as `directoryPath`) and puts it in place as `name` (at `filePath`).
WriteOutcome placeFile(int directory, const std::string& directoryPath, const std::string& name,
                       const std::string& filePath, const std::function<bool(int fd)>& fill);
