// The program's command line: one run's state, the command tree bound to it, and Execute.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "console/console.h"
#include "interview/flags.h"
#include "output/environment.h"
#include "pki/trust_store.h"

/// One run of the program: what main made for it, the flags record the command line fills, the
/// trusted roots, and the command tree bound to them. The tree points into the record, so a
/// Program never moves.
struct Program {
  /// Wires the tree: the flags are defined, which stores their defaults in `flags`.
  Program(Console& console, const WriteEnvironment& environment, int argc = 0,
          char** argv = nullptr);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Console& console;
  const WriteEnvironment& environment;
  /// The process's own argument vector, whose memory /proc/PID/cmdline shows every local user.
  int argc;
  char** argv;
  /// Execute's copy of the words after the program's name, wiped once the command line is done
  /// with; null outside Execute.
  std::vector<std::string>* arguments = nullptr;
  /// -o/--output, --username, --password and -u/--custom-super-user, as parsed.
  InterviewFlags flags;
  /// Where each --password value was written among the words after the program's name.
  std::vector<cli::ArgumentPosition> passwordPositions;
  /// Read at the first certificate check, and only then.
  TrustStore trust;
  cli::Command root;
  cli::Command baremetal;
  cli::Command eks;
  cli::Command gke;
  cli::Command version;
};

/// The root command of `program`, its children not yet attached.
cli::Command rootCmd(Program& program);
/// `setupsmith eks`: runs the EKS interview and writes its document.
cli::Command eksCmd(Program& program);
/// `setupsmith gke`: runs the GKE interview and writes its document.
cli::Command gkeCmd(Program& program);
/// `setupsmith baremetal`: runs the air-gapped interview and writes its document.
cli::Command baremetalCmd(Program& program);
/// `setupsmith version`: prints the version line.
cli::Command versionCmd();

/// Defines on `cmd`'s local flags, in this order: -o/--output bound to `flags.outputPath`,
/// --username bound to `flags.superUserName` and --password bound to `flags.superUserPassword`
/// (its default never shown in help), where each of its values was written stored in
/// `passwordPositions` when given.
void AddCommonFlags(cli::Command& cmd, InterviewFlags& flags,
                    std::vector<cli::ArgumentPosition>* passwordPositions = nullptr);

/// Defines on `cmd`'s local flags --answers and --save-answers (file names) bound to
/// `flags.answersPath` and `flags.saveAnswersPath`, and the boolean --answers-template bound to
/// `flags.answersTemplate`.
void AddAnswersFlags(cli::Command& cmd, InterviewFlags& flags);

/// Overwrites, in `argv` (of `argc` words), each value the parser took for --password, at
/// `positions` (counted among the words after the program's name), with "x"s of the same
/// length, so that the process list shows no password from then on; no other word is touched.
void hidePasswordArgument(int argc, char** argv,
                          const std::vector<cli::ArgumentPosition>& positions);

/// Runs the command line argv[1..argc) on `console` and returns the exit status: 1 for a refused
/// command line (reported on standard error, its message repeated bare on standard output),
/// otherwise the status of what ran: 0 for help, the version and the root's own action, the
/// interview's status (2 when no document was written).
int Execute(int argc, char** argv, Console& console, const WriteEnvironment& environment);
