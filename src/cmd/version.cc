#include "cmd/root.h"

cli::Command& versionCmd() {
  static cli::Command version{
      .use = "version",
      .shortDescription = "Print the version number of Setupsmith",
      .longDescription = "Print the version number of Setupsmith",
      .run =
          [](const cli::Invocation& invocation) {
            invocation.streams.out("Setupsmith-v2.10\n");
            return 0;
          },
  };
  return version;
}
