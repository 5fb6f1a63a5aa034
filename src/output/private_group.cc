#include "output/private_group.h"

#include <grp.h>
#include <gshadow.h>
#include <pwd.h>
#include <stdio.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Whether `password`, a group's password field in /etc/group or /etc/gshadow, lets someone who
// knows it join the group with newgrp: empty, "x" (kept in /etc/gshadow) and locked ("!", "*")
// fields do not.
bool hasPassword(const char* password) {
  return password != nullptr && password[0] != '\0' && password[0] != '!' && password[0] != '*' &&
         std::strcmp(password, "x") != 0;
}

}  // namespace

bool isUserPrivateGroup(gid_t group, uid_t owner) {
  std::vector<std::string> names;
  std::vector<std::string> members;
  bool password = false;
  setgrent();
  while (const struct group* entry = getgrent()) {
    if (entry->gr_gid != group) continue;
    names.emplace_back(entry->gr_name);
    password = password || hasPassword(entry->gr_passwd);
    for (char** member = entry->gr_mem; *member != nullptr; ++member) members.emplace_back(*member);
  }
  endgrent();
  if (names.empty()) return false;
  // Readable by root alone, as a rule; an administrator can add any member, themselves included.
  if (FILE* gshadow = fopen("/etc/gshadow", "re")) {
    while (const struct sgrp* entry = fgetsgent(gshadow)) {
      if (std::find(names.begin(), names.end(), entry->sg_namp) == names.end()) continue;
      password = password || hasPassword(entry->sg_passwd);
      for (char** member = entry->sg_mem; *member != nullptr; ++member) {
        members.emplace_back(*member);
      }
      for (char** admin = entry->sg_adm; *admin != nullptr; ++admin) members.emplace_back(*admin);
    }
    fclose(gshadow);
  }
  if (password) return false;
  for (const std::string& member : members) {
    const struct passwd* user = getpwnam(member.c_str());
    if (user == nullptr || user->pw_uid != owner) return false;
  }
  bool primaryOfOwner = false;
  bool primaryOfOther = false;
  setpwent();
  while (const struct passwd* user = getpwent()) {
    if (user->pw_gid != group) continue;
    (user->pw_uid == owner ? primaryOfOwner : primaryOfOther) = true;
  }
  endpwent();
  // A group nobody is in is no user's own: such groups serve programs that are setgid to them.
  return !primaryOfOther && (primaryOfOwner || !members.empty());
}
