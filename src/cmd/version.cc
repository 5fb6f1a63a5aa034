/*
 * Defines the version command, whose run writes the program name, settings::version and a line
 * feed to the invocation's output, then returns 0.
 */
#include <string>

#include "cmd/root.h"
#include "settings/settings.h"

cli::Command versionCmd() {
  return {
      .use = "version",
      .shortDescription = "Print the version number of Setupsmith",
      .longDescription = "Print the version number of Setupsmith",
      .run =
          [](const cli::Invocation& invocation) {
            invocation.streams.out("Setupsmith-v" + std::string(settings::version) + "\n");
            return 0;
          },
  };
}
