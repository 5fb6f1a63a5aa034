// Runs a program and reports its peak resident set size. The peak the kernel reports for a
// child counts the memory its parent held when it forked, so the fault tests, which keep whole
// transcripts, start the program through this small process rather than directly.
//
// Usage: peak_launcher PROGRAM ARGS... with descriptor 3 open for writing: the program's peak in
// kibibytes is written there once it has ended, and its exit status or signal is passed on.
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 125;
  pid_t pid = fork();
  if (pid < 0) return 125;
  if (pid == 0) {
    close(3);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) < 0) return 125;
  dprintf(3, "%ld\n", usage.ru_maxrss);
  close(3);
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  return WEXITSTATUS(status);
}
