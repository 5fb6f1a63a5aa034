// The three platform commands: each checks the output location, runs its interview and writes
// the document.
#include <new>
#include <string>

#include "cmd/root.h"
#include "console/console.h"
#include "document/layouts.h"
#include "document/writer.h"
#include "interview/baremetal.h"
#include "interview/eks.h"
#include "interview/gke.h"
#include "posix/wipe.h"

namespace {

// sic: intended
constexpr char kEKSAndGKELong[] =
    "Generate a configuration YAML file based on user input. By default, the file is named "
    "'config.yaml' and located in the current directory. Use the -o/--output flag to specify a "
    "different path.";

using Interview = ConfigData (*)(Dialogue, const InterviewFlags&, TrustStore&);

// The answers that are secrets, once the document holds them.
void wipeSecrets(ConfigData& data) {
  for (std::string* secret :
       {&data.SuperUserPassword, &data.JfrogUserPassword, &data.OpensearchUserPassword,
        &data.ConsoleKey, &data.GkeStorageAccountKey}) {
    posix::wipe(*secret);
  }
}

// The writer's one line: bold green for the document written, plain for a failure.
void report(Console& console, const WriteOutcome& outcome) {
  if (outcome.ok()) {
    console.successLine(outcomeText(outcome));
  } else {
    console.print(outcomeText(outcome) + "\n");
  }
}

// Asks the questions and writes the document into the location held since before the first one.
// Returns the exit status.
int interviewAndWrite(Program& program, Interview interview, const Layout& layout,
                      OutputLocation& location) {
  Console& console = program.console;
  try {
    // The terminal is the program's from the first question to the end of the run. Typed ahead
    // of an interview that finished, keys are the shell's; of one that did not, nobody's.
    console.holdTerminal();
    ConfigData data = interview(console, program.flags, program.trust);
    WriteOutcome outcome = writeConfigYAML(data, layout, location, program.environment);
    wipeSecrets(data);
    report(console, outcome);
    console.releaseTerminal(!outcome.ok());
    return outcome.ok() ? 0 : 2;
  } catch (const InputEnded& ended) {
    console.releaseTerminal(true);
    if (ended.reported) return 2;
    // The question that went unanswered is still open on the screen.
    if (console.midLine()) console.printError("\n");
    if (ended.error.empty()) {
      console.printError(
          "setupsmith: input ended before the interview was complete; no file was written\n");
    } else {
      console.printError("setupsmith: cannot read standard input: " + ended.error +
                         "; no file was written\n");
    }
    return 2;
  } catch (const std::bad_alloc&) {
    // Answers are held until the document is written; a host short of memory ends the run
    // plainly rather than with an abort.
    console.releaseTerminal(true);
    if (console.midLine()) console.printError("\n");
    console.printError("setupsmith: out of memory; no file was written\n");
    return 2;
  }
}

// The interview reads the flags only after parsing has finished.
cli::RunAction interviewAction(Program& program, Interview interview, const Layout& layout) {
  return [&program, interview, &layout](const cli::Invocation&) {
    hidePasswordArgument(program.argc, program.argv);
    // The location is checked, and its directories made, before the first question: a location
    // the writer would refuse is reported with the line the writer would print, rather than
    // after every answer has been given, and nobody can take it meanwhile.
    PreparedLocation prepared =
        prepareOutputLocation(program.flags.outputPath, program.environment);
    int status = 2;
    if (prepared.location) {
      status = interviewAndWrite(program, interview, layout, *prepared.location);
    } else {
      report(program.console, prepared.failure);
    }
    posix::wipe(program.flags.superUserPassword);
    return status;
  };
}

}  // namespace

cli::Command eksCmd(Program& program) {
  return {
      .use = "eks",
      .shortDescription = "Generates a configuration YAML file for EKS controller",
      .longDescription = kEKSAndGKELong,
      .run = interviewAction(program, askEKS, eksLayout),
  };
}

cli::Command gkeCmd(Program& program) {
  return {
      .use = "gke",
      .shortDescription = "Generates a configuration YAML file for GKE controller",
      .longDescription = kEKSAndGKELong,
      .run = interviewAction(program, askGKE, gkeLayout),
  };
}

cli::Command baremetalCmd(Program& program) {
  return {
      .use = "baremetal",
      .shortDescription = "Generates a configuration YAML file for airgapped controller",
      // sic: intended
      .longDescription =
          "Generates a configuration YAML file based on user input. By default, the file is named "
          "'config.yaml' and located in the current directory. Use the -o/--output flag to "
          "specify a different path.",
      .run = interviewAction(program, askBaremetal, airgapLayout),
  };
}
