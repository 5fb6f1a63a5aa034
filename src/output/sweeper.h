// The helper process that takes back the directories a run made, should the run end first.
#pragma once

#include <limits.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "posix/descriptor.h"

/// A directory made for a file: the directory it was made in, held open, its name, and the
/// device and inode that tell it from a directory put in its place.
struct MadeDirectory {
  posix::Descriptor parent;
  std::string name;
  dev_t device = 0;
  ino_t inode = 0;
};

/// One message to the sweeper: 'T' before `temporary` is made in the directory sent along, to be
/// renamed `name`; 'M' once it is made, with its `device` and `inode`; 'K' when every one stays.
struct SweeperNote {
  char kind = 0;
  dev_t device = 0;
  ino_t inode = 0;
  char temporary[NAME_MAX + 1] = {};
  char name[NAME_MAX + 1] = {};
};

/// Starts the sweeper, which calls `forgetSecrets` at once; returns the socket to tell it on, or
/// none when it cannot be started.
posix::Descriptor startSweeper(const std::function<void()>& forgetSecrets);

/// Sends `note` on `sweeper` (nothing when it is -1), with the descriptor `directory` unless -1.
void tell(int sweeper, const SweeperNote& note, int directory = -1);

/// Removes each of `made`, last first, if it is still the one made, empty and held by no run.
void removeIfOurs(const std::vector<MadeDirectory>& made);
