#include "output/environment.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "output/private_group.h"

WriteEnvironment processWriteEnvironment() {
  WriteEnvironment environment;
  environment.clock = [] { return std::time(nullptr); };
  environment.user = geteuid();
  environment.privateGroup = isUserPrivateGroup;
  // sudo sets it to the invoking user's ID; only a plain number is taken.
  if (const char* sudo = std::getenv("SUDO_UID"); sudo != nullptr && *sudo != '\0') {
    char* end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(sudo, &end, 10);
    if (*end == '\0' && errno == 0 && sudo[0] >= '0' && sudo[0] <= '9' &&
        value == static_cast<uid_t>(value)) {
      environment.sudoUser = static_cast<uid_t>(value);
    }
  }
  // A working directory longer than any buffer we offer is possible; grow until it fits.
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      environment.workingDirectoryError = errno;
      return environment;
    }
    buffer.resize(buffer.size() * 2);
  }
  environment.workingDirectory = buffer.c_str();
  return environment;
}
