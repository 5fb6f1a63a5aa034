#pragma once

#include <string>

/// What the command line tells an interview: the values of -o/--output, --username,
/// --password and -u/--custom-super-user, after parsing. The command line's flags are bound to
/// the members of one record, which the interview is given as it is.
struct InterviewFlags {
  std::string outputPath;
  std::string superUserName;
  std::string superUserPassword;
  bool superUserFlag = false;

  /// Member by member.
  bool operator==(const InterviewFlags&) const = default;
};
