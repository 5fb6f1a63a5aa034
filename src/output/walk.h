// The walk from "/" to a file's directory: each directory opened relative to the one before,
// checked, and made where missing.
#pragma once

#include <string>
#include <vector>

#include "output/environment.h"
#include "output/outcome.h"
#include "output/sweeper.h"
#include "posix/descriptor.h"

/// Where a walk towards a directory ended.
struct Walk {
  /// The last directory reached (O_PATH): the one walked to unless refused.
  posix::Descriptor directory;
  /// Its path as the walk reached it, links followed, for the failure lines.
  std::string path = "/";
  /// Why the walk was refused; done when it was not.
  WriteOutcome failure;
};

/// Walks to the absolute `directory`, following links itself and refusing any unsafe directory
/// or link on the way; missing directories are made, announced to `sweeper`, and kept in `made`.
Walk walkTo(const std::string& directory, const WriteEnvironment& environment, int sweeper,
            std::vector<MadeDirectory>* made);
