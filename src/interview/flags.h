#pragma once

#include <string>

/// What the command line tells an interview: the values of -o/--output, --username,
/// --password and -u/--custom-super-user, after parsing.
struct InterviewFlags {
  std::string outputPath;
  std::string superUserName;
  std::string superUserPassword;
  bool superUserFlag = false;
};
