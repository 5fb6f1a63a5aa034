#include "cmd/root.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "cli/execute.h"
#include "cli/help.h"
#include "console/console.h"
#include "settings/settings.h"

std::string outputPath;
std::string superUserName;
std::string superUserPassword;
bool superUserFlag = false;

namespace {

// The process's own argument vector, whose memory /proc/PID/cmdline shows every local user.
int processArgc = 0;
char** processArgv = nullptr;

// -o/--output is defined twice, persistent on the root and local on each interview (where the
// interviews' help lists it among their own flags), but written here once.
void addOutputFlag(std::vector<cli::Flag>& set, std::string* path) {
  cli::stringFlag(set, path, "output", 'o', "config.yaml", "Output path for the YAML file")
      .pathValue = true;
}

int runRoot(const cli::Invocation& invocation) {
  invocation.streams.out(cli::helpText(invocation.command, true));
  processConsole().blueLine("\nFor detailed documentation, visit: " +
                            std::string(settings::docsBaseURL) + "/selfhosted/setupsmith");
  return 0;
}

cli::Command& wire() {
  static cli::Command root{
      .use = "setupsmith",
      .shortDescription = "SetupSmith is a CLI tool to generate config.yaml files from a template",
      .longDescription =
          "SetupSmith is a CLI tool that helps you generate configuration files for "
          "Vemox Self Hosted by prompting you for necessary inputs..",  // sic: intended
      .run = runRoot};
  AddCommonFlags(eksCmd(), &outputPath);
  AddCommonFlags(gkeCmd(), &outputPath);
  AddCommonFlags(baremetalCmd(), &outputPath);
  cli::addCommand(root, baremetalCmd());
  cli::addCommand(root, eksCmd());
  cli::addCommand(root, gkeCmd());
  cli::boolFlag(root.persistentFlags, &superUserFlag, "custom-super-user", 'u', false,
                "Provide custom super-user name and password");
  addOutputFlag(root.persistentFlags, &outputPath);
  cli::addCommand(root, versionCmd());
  return root;
}

}  // namespace

cli::Command& rootCmd() {
  static cli::Command& root = wire();
  return root;
}

void AddCommonFlags(cli::Command& cmd, std::string* path) {
  addOutputFlag(cmd.flags, path);
  cli::stringFlag(cmd.flags, &superUserName, "username", 0,
                  std::string(settings::defaultSuperUserName), "Super-user name");
  cli::stringFlag(cmd.flags, &superUserPassword, "password", 0,
                  std::string(settings::defaultSuperUserPassword), "Super-user password")
      .showDefault = false;
}

void hidePasswordArgument() {
  constexpr std::string_view kFlag = "--password";
  for (int i = 1; i < processArgc; ++i) {
    std::string_view word = processArgv[i];
    if (word == "--") break;
    char* value = nullptr;
    if (word == kFlag && i + 1 < processArgc) {
      value = processArgv[++i];
    } else if (word.starts_with(kFlag) && word.size() > kFlag.size() && word[kFlag.size()] == '=') {
      value = processArgv[i] + kFlag.size() + 1;
    }
    // Its length stays, as in ps; its letters go.
    if (value != nullptr) std::memset(value, 'x', std::strlen(value));
  }
}

int Execute(int argc, char** argv) {
  processArgc = argc;
  processArgv = argv;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  Console& console = processConsole();
  cli::Streams streams{
      .out = [&console](std::string_view text) { console.print(text); },
      .err = [&console](std::string_view text) { console.printError(text); },
  };
  cli::Result result = cli::execute(rootCmd(), args, streams);
  if (result.error) {
    console.print(*result.error + "\n");
    return 1;
  }
  return result.status;
}
