// Whether a group's write access is its owner's alone, read from the group and user databases.
#pragma once

#include <sys/types.h>

/// True when every entry with the gid `group` (and /etc/gshadow's members and administrators,
/// where readable) names `owner` alone, at least one does, and no password lets anyone join it.
bool isUserPrivateGroup(gid_t group, uid_t owner);
