// The program's command line: the command tree, the four flag variables, and Execute.
#pragma once

#include <string>

#include "cli/command.h"

/// -o/--output: the path the document is derived from. Default "config.yaml".
extern std::string outputPath;
/// --username: the super-user's name, used when -u is not given.
extern std::string superUserName;
/// --password: the super-user's password, used when -u is not given.
extern std::string superUserPassword;
/// -u/--custom-super-user: ask for the super-user instead of using the two values above.
extern bool superUserFlag;

/// The root command with the whole tree under it, wired on first use; wiring defines the flags,
/// which stores their defaults in the four variables.
cli::Command& rootCmd();

/// `setupsmith eks`: runs the EKS interview.
cli::Command& eksCmd();
/// `setupsmith gke`: runs the GKE interview.
cli::Command& gkeCmd();
/// `setupsmith baremetal`: runs the air-gapped interview.
cli::Command& baremetalCmd();
/// `setupsmith version`: prints the version line.
cli::Command& versionCmd();

/// Defines on `cmd`'s local flags, in this order: -o/--output bound to `*path`, --username bound
/// to superUserName and --password bound to superUserPassword (its default never shown in help).
void AddCommonFlags(cli::Command& cmd, std::string* path);

/// Overwrites, in the argument vector Execute was given, the value of every --password with "x"s
/// of the same length, so that the process list shows no password from then on. Call it once
/// the command line has been parsed.
void hidePasswordArgument();

/// Runs the command line argv[1..argc) and returns the exit status: 1 for a refused command line
/// (reported on standard error, its message repeated bare on standard output), otherwise the
/// status of what ran: 0 for help, the version and the root's own action, the interview's status
/// (2 when standard input ended before the interview was complete).
int Execute(int argc, char** argv);
