// The three platform commands: each hands the flag values to its interview.
#include <new>
#include <string>

#include "cmd/root.h"
#include "console/console.h"
#include "document/writer.h"
#include "interview/baremetal.h"
#include "interview/eks.h"
#include "interview/gke.h"

namespace {

// sic: intended
constexpr char kEKSAndGKELong[] =
    "Generate a configuration YAML file based on user input. By default, the file is named "
    "'config.yaml' and located in the current directory. Use the -o/--output flag to specify a "
    "different path.";

// The interview reads the flags only after parsing has finished, through a copy.
cli::RunAction interviewAction(int (*interview)(Console&, const InterviewFlags&)) {
  return [interview](const cli::Invocation&) {
    InterviewFlags flags{outputPath, superUserName, superUserPassword, superUserFlag};
    Console& console = processConsole();
    // A location the writer would refuse is reported before the first question, with the line
    // the writer would print, rather than after every answer has been given.
    if (std::string refused = checkOutputLocation(flags.outputPath, processWriteEnvironment());
        !refused.empty()) {
      console.print(refused);
      return 2;
    }
    try {
      // The terminal is the program's from the first question to the end of the run. Typed
      // ahead of an interview that finished, keys are the shell's; of one that did not, nobody's.
      console.holdTerminal();
      int status = interview(console, flags);
      console.releaseTerminal(status != 0);
      return status;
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
  };
}

}  // namespace

cli::Command& eksCmd() {
  static cli::Command eks{
      .use = "eks",
      .shortDescription = "Generates a configuration YAML file for EKS controller",
      .longDescription = kEKSAndGKELong,
      .run = interviewAction(eksYAML),
  };
  return eks;
}

cli::Command& gkeCmd() {
  static cli::Command gke{
      .use = "gke",
      .shortDescription = "Generates a configuration YAML file for GKE controller",
      .longDescription = kEKSAndGKELong,
      .run = interviewAction(gkeYAML),
  };
  return gke;
}

cli::Command& baremetalCmd() {
  static cli::Command baremetal{
      .use = "baremetal",
      .shortDescription = "Generates a configuration YAML file for airgapped controller",
      // sic: intended
      .longDescription =
          "Generates a configuration YAML file based on user input. By default, the file is named "
          "'config.yaml' and located in the current directory. Use the -o/--output flag to "
          "specify a different path.",
      .run = interviewAction(baremetalYAML),
  };
  return baremetal;
}
