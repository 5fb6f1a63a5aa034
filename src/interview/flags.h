#pragma once

#include <string>

/// What the command line tells an interview: its flags' values after parsing, bound to the
/// members of this one record, which the interview is given as it is.
struct InterviewFlags {
  std::string outputPath;
  std::string superUserName;
  std::string superUserPassword;
  bool superUserFlag = false;
  /// The answers file ("-": standard input); empty when none is given.
  std::string answersPath;
  /// Print the answers file template instead of asking.
  bool answersTemplate = false;
  /// Where the answers given are saved; empty when they are not.
  std::string saveAnswersPath;

  /// Member by member.
  bool operator==(const InterviewFlags&) const = default;
};
