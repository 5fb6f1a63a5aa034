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
  /// The interview's flags, as parsed.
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
/// `setupsmith eks`, built from the EKS row; its action is eksYAML.
cli::Command eksCmd(Program& program);
/// `setupsmith gke`, built from the GKE row; its action is gkeYAML.
cli::Command gkeCmd(Program& program);
/// `setupsmith baremetal`, built from the air-gapped row; its action is baremetalYAML.
cli::Command baremetalCmd(Program& program);

/// Runs the EKS interview on `program`'s console and flags and writes its document; returns the
/// exit status (2 when no document was written).
int eksYAML(Program& program);
/// As eksYAML, for GKE.
int gkeYAML(Program& program);
/// As eksYAML, for an air-gapped installation.
int baremetalYAML(Program& program);
/// `setupsmith version`: prints the version line.
cli::Command versionCmd();

/// Defines on `cmd`'s local flags -o/--output, --username and --password, in that order, bound to
/// `flags`; where each --password value was written goes to `passwordPositions` when given.
void AddCommonFlags(cli::Command& cmd, InterviewFlags& flags,
                    std::vector<cli::ArgumentPosition>* passwordPositions = nullptr);

/// Defines on `cmd`'s local flags the answer flags, bound to `flags`.
void AddAnswersFlags(cli::Command& cmd, InterviewFlags& flags);

/// Overwrites in `argv` each --password value at `positions` (counted after the program's name)
/// with as many "x"s, so the process list shows no password from then on; touches no other word.
void hidePasswordArgument(int argc, char** argv,
                          const std::vector<cli::ArgumentPosition>& positions);

/// Runs the command line argv[1..argc) on `console`; returns 1 for a refused command line (its
/// message repeated bare on standard output), else the status of what ran (an interview's is 2
/// when no document was written, the others' 0).
int Execute(int argc, char** argv, Console& console, const WriteEnvironment& environment);
