#include "cli/execute.h"

#include "cli/completion.h"
#include "cli/help.h"
#include "cli/parse.h"
#include "cli/quote.h"
#include "posix/wipe.h"
#include "text/replace_all.h"

namespace cli {
namespace {

Command& adopt(Command& parent, std::unique_ptr<Command> child) {
  Command& added = *child;
  parent.owned.push_back(std::move(child));
  addCommand(parent, added);
  return added;
}

int showHelpTopic(const Command& root, const Invocation& invocation) {
  Resolution topic = resolve(root, invocation.args);
  if (topic.error) {
    invocation.streams.err("Unknown help topic " + quoteList(invocation.args) + "\n");
    invocation.streams.err(usageText(root, false));
  } else {
    invocation.streams.out(helpText(*topic.command, true));
  }
  return 0;
}

// The topics help can explain after `args`: the commands under the one they name. Help itself
// is left out, as in suggestions: asking for help on help is no topic worth a tab.
std::vector<Candidate> helpTopics(const Command& root, const std::vector<std::string>& args,
                                  std::string_view typed) {
  Resolution topic = resolve(root, args);
  if (topic.error) return {};
  return subcommandCandidates(*topic.command, typed, false);
}

// Stores each value in its flag's variable, and where it was written, then wipes the plan's
// copy: a value may be a secret, and the variable is its one home from then on.
void apply(std::vector<Assignment>& assignments) {
  for (Assignment& assignment : assignments) {
    if (assignment.flag.text != nullptr) *assignment.flag.text = assignment.value;
    if (assignment.flag.boolean != nullptr) parseBool(assignment.value, assignment.flag.boolean);
    if (assignment.flag.positions != nullptr) *assignment.flag.positions = assignment.positions;
    posix::wipe(assignment.value);
  }
}

}  // namespace

void addDefaultCommands(Command& root) {
  if (root.children.empty() || !root.owned.empty()) return;
  std::string name = root.name();

  if (findChild(root, "help") == nullptr) {
    auto help = std::make_unique<Command>(Command{
        .use = "help [command]",
        .shortDescription = "Help about any command",
        .longDescription = "Help provides help for any command in the application.\nSimply type " +
                           name + " help [path to command] for full details.",
        .run = [&root](const Invocation& invocation) { return showHelpTopic(root, invocation); },
        .completeArgs = [&root](const std::vector<std::string>& args,
                                std::string_view typed) { return helpTopics(root, args, typed); },
        .listedOnly = true});
    adopt(root, std::move(help));
  }

  if (findChild(root, "completion") == nullptr) {
    Command& completion = adopt(
        root, std::make_unique<Command>(Command{
                  .use = "completion",
                  .shortDescription = "Generate the autocompletion script for the specified shell",
                  .longDescription = "Generate the autocompletion script for " + name +
                                     " for the specified shell.\nSee each sub-command's help for "
                                     "details on how to use the generated script.\n"}));
    for (const Shell& shell : shells()) {
      auto noDescriptions = std::make_shared<bool>(false);
      auto script = std::make_unique<Command>(Command{
          .use = std::string(shell.name),
          .shortDescription = "Generate the autocompletion script for " + std::string(shell.name),
          .longDescription = "Generate the autocompletion script for " + std::string(shell.name) +
                             ".\n\n" + std::string(shell.loading),
          .run =
              [&root, &shell, noDescriptions](const Invocation& invocation) {
                invocation.streams.out(completionScript(root, shell, !*noDescriptions));
                return 0;
              },
          .rejectsArgs = true});
      script->longDescription = replaceAll(script->longDescription, "@NAME@", name);
      boolFlag(script->flags, noDescriptions.get(), "no-descriptions", 0, false,
               "disable completion descriptions");
      adopt(completion, std::move(script));
    }
  }
}

// Help goes to `streams.out`; a refused command line to `streams.err` ("Error:", the message,
// then the usage or a pointer to --help). The flags' values are stored with where they were
// written, and the layer's own copies wiped once stored.
Result execute(Command& root, const std::vector<std::string>& args, const Streams& streams) {
  addDefaultCommands(root);
  Plan plan = cli::plan(root, args);
  switch (plan.action) {
    case Plan::Action::kUnknownCommand:
      streams.err("Error: " + plan.error + "\n");
      streams.err("Run '" + plan.command->path() + " --help' for usage.\n");
      return {1, plan.error};
    case Plan::Action::kBadArguments:
      streams.err("Error: " + plan.error + "\n");
      streams.err(usageText(*plan.command, true) + "\n");
      return {1, plan.error};
    case Plan::Action::kHelp:
      apply(plan.assignments);
      streams.out(helpText(*plan.command, true));
      return {};
    case Plan::Action::kComplete:
      streams.out(completionReply(root, plan.args, plan.descriptions));
      return {};
    case Plan::Action::kRun:
      apply(plan.assignments);
      return {plan.command->run(Invocation{*plan.command, plan.args, streams}), std::nullopt};
  }
  return {};
}

}  // namespace cli
