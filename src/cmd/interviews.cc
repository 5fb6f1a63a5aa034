// The platform commands, each built from its platform's row: it checks the output location, runs
// the row's interview and writes the document in the row's layout.
#include <unistd.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/parse.h"
#include "cmd/root.h"
#include "console/console.h"
#include "document/writer.h"
#include "interview/ask.h"
#include "interview/platforms.h"
#include "posix/wipe.h"
#include "text/escape.h"

namespace {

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

// Writes the answers asked to the location of --save-answers; returns the exit status.
int saveAnswers(Console& console, AnswersUse answers) {
  WriteOutcome saved = writeFileBytes(*answers.saveLocation, answersText(answers.book->asked()));
  if (saved.ok()) return 0;
  console.printError("setupsmith: the answers were not saved: " + outcomeText(saved) + "\n");
  return 2;
}

// The end of an interview's input, said once on standard error; returns the exit status.
int reportInputEnded(Console& console, const InputEnded& ended) {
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
}

// Asks the questions and writes the document into the location held since before the first one,
// then the answers, when they are to be saved. Returns the exit status.
int interviewAndWrite(Program& program, const Platform& platform, OutputLocation& location,
                      AnswersUse answers) {
  Console& console = program.console;
  try {
    // The terminal is the program's from the first question to the end of the run. Typed ahead
    // of an interview that finished, keys are the shell's; of one that did not, nobody's.
    console.holdTerminal();
    Interview interview = platform.interview;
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
    WriteOutcome outcome = writeConfigYAML(data, platform.layout, location, program.environment);
    wipeSecrets(data);
    report(console, outcome);
    console.releaseTerminal(!outcome.ok());
    if (!outcome.ok()) return 2;
    return answers.saveLocation != nullptr ? saveAnswers(console, answers) : 0;
  } catch (const InputEnded& ended) {
    console.releaseTerminal(true);
    return reportInputEnded(console, ended);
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
int runInterview(Program& program, const Platform& platform) {
  const InterviewFlags& flags = program.flags;
  const bool byKey = flags.answersTemplate || !flags.answersPath.empty();
  std::vector<AskedQuestion> known;
  if (byKey) known = interviewQuestions(program, platform.interview);
  if (flags.answersTemplate) {
    program.console.print(answersText(known));
    return 0;
  }
  AnswersFile file;
  std::optional<AnswerBook> book;
  if (!flags.answersPath.empty()) {
    if (!readAnswers(program, known, &file)) return 2;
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
  return interviewAndWrite(program, platform, *prepared.location,
                           {book ? &*book : nullptr, save.location ? &*save.location : nullptr});
}

// A platform's command, whose action runs `yaml` once parsing has finished: the interview reads
// the flags only then.
cli::Command platformCmd(Program& program, const Platform& platform, int (*yaml)(Program&)) {
  return {
      .use = std::string(platform.name),
      .shortDescription = std::string(platform.shortHelp),
      .longDescription = std::string(platform.longHelp),
      .run =
          [&program, yaml](const cli::Invocation&) {
            hidePasswordArgument(program.argc, program.argv, program.passwordPositions);
            int status = yaml(program);
            posix::wipe(program.flags.superUserPassword);
            return status;
          },
  };
}

}  // namespace

int eksYAML(Program& program) { return runInterview(program, kEKSPlatform); }
int gkeYAML(Program& program) { return runInterview(program, kGKEPlatform); }
int baremetalYAML(Program& program) { return runInterview(program, kBaremetalPlatform); }

cli::Command eksCmd(Program& program) { return platformCmd(program, kEKSPlatform, eksYAML); }
cli::Command gkeCmd(Program& program) { return platformCmd(program, kGKEPlatform, gkeYAML); }
cli::Command baremetalCmd(Program& program) {
  return platformCmd(program, kBaremetalPlatform, baremetalYAML);
}
