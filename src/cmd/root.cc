/*
 * Builds the command tree of one run and runs a command line over it. Program's constructor makes
 * the root, the three interview commands and version, each holding the Program by reference, then
 * binds their flags to the one InterviewFlags record, so the defaults are stored there before any
 * parse. Execute copies argv's words, parses and runs them with the console as both output
 * streams, and wipes the copy afterwards. hidePasswordArgument overwrites, in the process's own
 * argv, the bytes the parse recorded as --password values.
 */
#include "cmd/root.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "cli/execute.h"
#include "cli/help.h"
#include "cli/parse.h"
#include "console/console.h"
#include "settings/settings.h"

namespace {

// -o/--output is defined twice, persistent on the root and local on each interview (where the
// interviews' help lists it among their own flags), but written here once.
void addOutputFlag(std::vector<cli::Flag>& set, std::string* path) {
  cli::stringFlag(set, path, "output", 'o', "config.yaml", "Output path for the YAML file")
      .pathValue = true;
}

}  // namespace

Program::Program(Console& console, const WriteEnvironment& environment, int argc, char** argv)
    : console(console),
      environment(environment),
      argc(argc),
      argv(argv),
      root(rootCmd(*this)),
      baremetal(baremetalCmd(*this)),
      eks(eksCmd(*this)),
      gke(gkeCmd(*this)),
      version(versionCmd()) {
  AddCommonFlags(eks, flags, &passwordPositions);
  AddCommonFlags(gke, flags, &passwordPositions);
  AddCommonFlags(baremetal, flags, &passwordPositions);
  for (cli::Command* interview : {&eks, &gke, &baremetal}) AddAnswersFlags(*interview, flags);
  cli::addCommand(root, baremetal);
  cli::addCommand(root, eks);
  cli::addCommand(root, gke);
  // -u and -o sit on the root's persistent flags, so every subcommand accepts them, version
  // included.
  cli::boolFlag(root.persistentFlags, &flags.superUserFlag, "custom-super-user", 'u', false,
                "Provide custom super-user name and password");
  addOutputFlag(root.persistentFlags, &flags.outputPath);
  cli::addCommand(root, version);
}

cli::Command rootCmd(Program& program) {
  return {
      .use = "setupsmith",
      .shortDescription = "SetupSmith is a CLI tool to generate config.yaml files from a template",
      .longDescription =
          "SetupSmith is a CLI tool that helps you generate configuration files for "
          "Vemox Self Hosted by prompting you for necessary inputs..",  // sic: intended
      .run =
          [&program](const cli::Invocation& invocation) {
            // Running the root with no subcommand prints its own help to standard output, then the
            // documentation link in blue.
            invocation.streams.out(cli::helpText(invocation.command, true));
            program.console.blueLine("\nFor detailed documentation, visit: " +
                                     std::string(settings::docsBaseURL) + "/selfhosted/setupsmith");
            return 0;
          },
  };
}

void AddCommonFlags(cli::Command& cmd, InterviewFlags& flags,
                    std::vector<cli::ArgumentPosition>* passwordPositions) {
  addOutputFlag(cmd.flags, &flags.outputPath);
  cli::stringFlag(cmd.flags, &flags.superUserName, "username", 0,
                  std::string(settings::defaultSuperUserName), "Super-user name");
  // The default stays out of the help, and the parse records in `passwordPositions` where each
  // value sat among the words, for hidePasswordArgument.
  cli::Flag& password =
      cli::stringFlag(cmd.flags, &flags.superUserPassword, "password", 0,
                      std::string(settings::defaultSuperUserPassword), "Super-user password");
  password.showDefault = false;
  password.positions = passwordPositions;
}

void AddAnswersFlags(cli::Command& cmd, InterviewFlags& flags) {
  cli::stringFlag(cmd.flags, &flags.answersPath, "answers", 0, "",
                  "Answer by key from this YAML file (- reads standard input)")
      .pathValue = true;
  cli::boolFlag(cmd.flags, &flags.answersTemplate, "answers-template", 0, false,
                "Print an answers file of every question, and ask nothing");
  cli::stringFlag(cmd.flags, &flags.saveAnswersPath, "save-answers", 0, "",
                  "Save the answers to this file once the document is written")
      .pathValue = true;
}

void hidePasswordArgument(int argc, char** argv,
                          const std::vector<cli::ArgumentPosition>& positions) {
  for (const cli::ArgumentPosition& position : positions) {
    // position.word counts from the first word after the program's name, so the argv index is one
    // higher, and a position past argc is skipped. Example: in `setupsmith eks --password=pw` the
    // value is word 1 at offset 11; argv[2] is 13 bytes long, so its last 2 become "xx".
    if (position.word + 1 >= static_cast<size_t>(argc)) continue;
    char* word = argv[position.word + 1];
    size_t length = std::strlen(word);
    // Its length stays, as in ps; its letters go.
    if (position.offset < length)
      std::memset(word + position.offset, 'x', length - position.offset);
  }
}

int Execute(int argc, char** argv, Console& console, const WriteEnvironment& environment) {
  Program program(console, environment, argc, argv);
  std::vector<std::string> args;
  args.reserve(argc > 0 ? static_cast<size_t>(argc) : 0);
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // While the command runs, an interview can reach this copy through program.arguments and wipe it
  // earlier; the pointer is cleared before `args`, a local, goes out of scope.
  program.arguments = &args;
  cli::Streams streams{
      .out = [&console](std::string_view text) { console.print(text); },
      .err = [&console](std::string_view text) { console.printError(text); },
  };
  cli::Result result = cli::execute(program.root, args, streams);
  cli::wipeWords(args);
  program.arguments = nullptr;
  // A refused command line is printed bare on standard output with status 1, apart from an
  // interview's 2.
  if (result.error) {
    console.print(*result.error + "\n");
    return 1;
  }
  return result.status;
}
