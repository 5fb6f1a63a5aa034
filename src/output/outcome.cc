#include "output/outcome.h"

#include <cstring>
#include <utility>

#include "text/escape.h"

WriteOutcome failedAt(WriteStep step, std::string_view operation, std::string_view path,
                      int error) {
  return {step, std::string(operation), std::string(path), error, {}};
}

WriteOutcome refusedAt(const std::string& path, std::string reason) {
  return {WriteStep::kDirectory, {}, path, 0, std::move(reason)};
}

// "Configuration YAML file generated successfully at '<path>'!", or the step's label followed by
// the operation, path and the system's reason (or the path and why it was refused).
std::string outcomeText(const WriteOutcome& outcome) {
  std::string text;
  switch (outcome.failed) {
    case WriteStep::kDone:
      return "Configuration YAML file generated successfully at '" +
             escapeForTerminal(outcome.path) + "'!";
    case WriteStep::kAbsolutePath:
      text = "Error determining absolute file path:";
      break;
    case WriteStep::kDirectory:
      text = "Error creating directory:";
      break;
    case WriteStep::kFile:
      text = "Error creating file:";
      break;
    case WriteStep::kRender:
      text = "Error executing template:";
      break;
  }
  if (!outcome.reason.empty()) {
    return text + ' ' + escapeForTerminal(outcome.path) + ' ' + outcome.reason;
  }
  text += ' ';
  text += outcome.operation;
  if (!outcome.path.empty()) {
    text += ' ';
    text += escapeForTerminal(outcome.path);
  }
  text += ": ";
  text += std::strerror(outcome.error);
  return text;
}
