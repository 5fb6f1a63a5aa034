// The three platform commands: each checks the output location, runs its interview and writes
// the document.
#include <unistd.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/parse.h"
#include "cmd/root.h"
#include "console/console.h"
#include "document/layouts.h"
#include "document/writer.h"
#include "interview/ask.h"
#include "interview/baremetal.h"
#include "interview/eks.h"
#include "interview/gke.h"
#include "posix/wipe.h"
#include "text/escape.h"

namespace {

// sic: intended
constexpr char kEKSAndGKELong[] =
    "Generate a configuration YAML file based on user input. By default, the file is named "
    "'config.yaml' and located in the current directory. Use the -o/--output flag to specify a "
    "different path.";

using Interview = ConfigData (*)(Asking, const InterviewFlags&, TrustStore&);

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

// Every question the interview can ask, in its order, with its default: the questions of -u
// included.
std::vector<AskedQuestion> interviewQuestions(Program& program, Interview interview) {
  InterviewFlags flags = program.flags;
  flags.superUserFlag = true;
  return templateQuestions([&](Asking asking) { interview(asking, flags, program.trust); });
}

// Reads the answers file and refuses, before the first question, what cannot be answered from
// it; false once that is said on standard error.
bool readAnswers(Program& program, const std::vector<AskedQuestion>& known, AnswersFile* file) {
  Console& console = program.console;
  const std::string& name = program.flags.answersPath;
  if (AnswersOutcome read = readAnswersFile(name, file); !read.ok()) {
    const AnswersFileError& error = *read.error;
    std::string place;
    if (error.line > 0) {
      place = ":" + std::to_string(error.line) + ":" + std::to_string(error.column);
    }
    console.printError(escapeForTerminal(name) + place + ": " + error.text + "\n");
    return false;
  }
  std::vector<std::string> refused = unknownKeys(*file, known);
  if (std::string exposed = exposedSecret(*file); !exposed.empty()) refused.push_back(exposed);
  for (const std::string& line : refused) console.printError(line + "\n");
  return refused.empty();
}

// Where the run's answers come from and go to, beside the console.
struct AnswersUse {
  /// The book the interview asks through; none for a run without the answer flags.
  AnswerBook* book = nullptr;
  /// The location of --save-answers, held from before the first question.
  OutputLocation* saveLocation = nullptr;
};

// Asks the questions and writes the document into the location held since before the first one,
// then the answers, when they are to be saved. Returns the exit status.
int interviewAndWrite(Program& program, Interview interview, const Layout& layout,
                      OutputLocation& location, AnswersUse answers) {
  Console& console = program.console;
  try {
    // The terminal is the program's from the first question to the end of the run. Typed ahead
    // of an interview that finished, keys are the shell's; of one that did not, nobody's.
    console.holdTerminal();
    ConfigData data = answers.book != nullptr
                          ? interview(Asking(console, *answers.book), program.flags, program.trust)
                          : interview(console, program.flags, program.trust);
    if (answers.book != nullptr) {
      for (const std::string& line : answers.book->notAsked()) console.printError(line + "\n");
      if (!answers.book->problems().empty()) {
        wipeSecrets(data);
        console.releaseTerminal(true);
        for (const std::string& line : answers.book->problems()) console.printError(line + "\n");
        return 2;
      }
    }
    WriteOutcome outcome = writeConfigYAML(data, layout, location, program.environment);
    wipeSecrets(data);
    report(console, outcome);
    console.releaseTerminal(!outcome.ok());
    if (!outcome.ok()) return 2;
    if (answers.saveLocation != nullptr) {
      WriteOutcome saved =
          writeFileBytes(*answers.saveLocation, answersText(answers.book->asked()));
      if (!saved.ok()) {
        console.printError("setupsmith: the answers were not saved: " + outcomeText(saved) + "\n");
        return 2;
      }
    }
    return 0;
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

// The answer flags' part of a run, then the interview: the template printed, or the answers
// file read and checked, and the locations of the document and of the saved answers prepared,
// all before the first question.
int runInterview(Program& program, Interview interview, const Layout& layout) {
  const InterviewFlags& flags = program.flags;
  const bool byKey = flags.answersTemplate || !flags.answersPath.empty();
  std::vector<AskedQuestion> known;
  if (byKey) known = interviewQuestions(program, interview);
  if (flags.answersTemplate) {
    program.console.print(answersText(known));
    return 0;
  }
  AnswersFile file;
  if (!flags.answersPath.empty() && !readAnswers(program, known, &file)) return 2;
  std::optional<AnswerBook> book;
  if (!flags.answersPath.empty()) {
    book.emplace(file, isatty(STDIN_FILENO) == 1);
  } else if (!flags.saveAnswersPath.empty()) {
    book.emplace();
  }
  // The locations are checked, and their directories made, before the first question: a
  // location the writer would refuse is reported with the line the writer would print, rather
  // than after every answer has been given, and nobody can take it meanwhile.
  // The processes that take the directories back if this one is killed need none of the
  // secrets they inherit.
  auto forgetSecrets = [&program] {
    posix::wipe(program.flags.superUserPassword);
    if (program.arguments != nullptr) cli::wipeWords(*program.arguments);
  };
  PreparedLocation prepared =
      prepareOutputLocation(flags.outputPath, program.environment, forgetSecrets);
  if (!prepared.location) {
    report(program.console, prepared.failure);
    return 2;
  }
  PreparedLocation save =
      flags.saveAnswersPath.empty()
          ? PreparedLocation{}
          : prepareFileLocation(flags.saveAnswersPath, program.environment, forgetSecrets);
  if (!flags.saveAnswersPath.empty() && !save.location) {
    report(program.console, save.failure);
    return 2;
  }
  return interviewAndWrite(program, interview, layout, *prepared.location,
                           {book ? &*book : nullptr, save.location ? &*save.location : nullptr});
}

// The interview reads the flags only after parsing has finished.
cli::RunAction interviewAction(Program& program, Interview interview, const Layout& layout) {
  return [&program, interview, &layout](const cli::Invocation&) {
    hidePasswordArgument(program.argc, program.argv, program.passwordPositions);
    int status = runInterview(program, interview, layout);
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
