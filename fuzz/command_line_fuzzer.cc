// The command line: an argument vector cut from the input at NUL bytes, decided on by the real
// command tree and carried through to the text the program would print, never to a run action.
// Deciding must be a pure function of the words: the same plan twice, and no flag variable
// touched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/completion.h"
#include "cli/execute.h"
#include "cli/help.h"
#include "cli/parse.h"
#include "cmd/root.h"
#include "console/testing/dialogue_fixture.h"

namespace {

// More words than any real command line needs; keeps each run short.
constexpr size_t kMaxWords = 64;

std::vector<std::string> words(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string word;
  for (size_t i = 0; i < size && args.size() < kMaxWords; ++i) {
    if (data[i] == 0) {
      args.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 0 && args.size() < kMaxWords) args.push_back(std::move(word));
  return args;
}

// The program's tree over a console of strings, wired once for the whole run.
struct FuzzProgram {
  Dialogue dialogue{""};
  WriteEnvironment environment;
  Program program{dialogue.console, environment};
};

Program& program() {
  static FuzzProgram fuzz;
  return fuzz.program;
}

bool samePlan(const cli::Plan& a, const cli::Plan& b) {
  if (a.action != b.action || a.command != b.command || a.args != b.args || a.error != b.error ||
      a.descriptions != b.descriptions || a.assignments.size() != b.assignments.size()) {
    return false;
  }
  for (size_t i = 0; i < a.assignments.size(); ++i) {
    if (a.assignments[i].flag.name != b.assignments[i].flag.name ||
        a.assignments[i].value != b.assignments[i].value) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cli::addDefaultCommands(program().root);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const cli::Command& root = program().root;
  const std::vector<std::string> args = words(data, size);
  const InterviewFlags before = program().flags;

  const cli::Plan plan = cli::plan(root, args);
  if (!samePlan(plan, cli::plan(root, args))) std::abort();
  if (plan.command == nullptr) std::abort();

  std::string text;
  switch (plan.action) {
    case cli::Plan::Action::kRun:
    case cli::Plan::Action::kHelp:
      text = cli::helpText(*plan.command, true);
      break;
    case cli::Plan::Action::kUnknownCommand:
    case cli::Plan::Action::kBadArguments:
      if (plan.error.empty()) std::abort();
      text = cli::usageText(*plan.command, true);
      break;
    case cli::Plan::Action::kComplete:
      text = cli::completionReply(root, plan.args, plan.descriptions);
      break;
  }
  if (!args.empty()) text += cli::suggestions(root, args.front());
  cli::Resolution resolution = cli::resolve(root, args);
  if (resolution.command == nullptr) std::abort();

  if (!(program().flags == before)) std::abort();
  return 0;
}
