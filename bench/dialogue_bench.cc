// Answers one FQDN question from standard input, through the process console, however many
// refused answers come before the accepted one. Driven by bench/dialogue.
#include <string>

#include "console/console.h"
#include "prompts/pattern_prompts.h"

int main() {
  Console& console = processConsole();
  try {
    std::string fqdn = promptFQDN(console, "FQDN: ", "Visit [help] for more info.");
    console.printError("accepted " + std::to_string(fqdn.size()) + " bytes\n");
    return 0;
  } catch (const InputEnded&) {
    console.printError("input ended before an accepted answer\n");
    return 2;
  }
}
