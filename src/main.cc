#include <sys/resource.h>

#include "cmd/root.h"

int main(int argc, char** argv) {
  // The answers include a password and a private key: no core dump may hold them.
  struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  return Execute(argc, argv);
}
