#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>

#include "cmd/root.h"
#include "console/console.h"
#include "output/environment.h"

int main(int argc, char** argv) {
  // A standard descriptor left closed would be taken by the next file opened (the held
  // directory, the document's temporary file), and what is meant for the terminal would go
  // there: each is opened on /dev/null instead, so a closed input reads as its end.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) != fd) return 2;
  }
  // The answers include a password and a private key: no core dump may hold them. The limit
  // does not bind a crash collector the kernel pipes the core to; a process that is not dumpable
  // gets no such dump either, and no process of the same user may trace it or read its memory.
  struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  const WriteEnvironment environment = processWriteEnvironment();
  return Execute(argc, argv, processConsole(), environment);
}
