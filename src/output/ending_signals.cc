#include "output/ending_signals.h"

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, whose default action would leave
// the temporary file behind; ignored, the write fails like any other.
FileSizeSignalIgnored::FileSizeSignalIgnored() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &previous_);
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &previous_, nullptr); }

// Every signal that can be held, so none ends the process between the creation of the temporary
// file and its rename or removal. SIGXFSZ stays out: it is ignored meanwhile, and a held one would
// wait and strike once its default action is back.
sigset_t everyEndingSignal() {
  sigset_t all;
  sigfillset(&all);
  sigdelset(&all, SIGXFSZ);
  return all;
}

// Whether a signal held back meanwhile will end the process once let through: the operator
// asked for the run to stop, so the document is not put in place.
bool endingSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&pending, signal) != 1) continue;
    switch (signal) {
      case SIGCHLD:
      case SIGCONT:
      case SIGSTOP:
      case SIGTSTP:
      case SIGTTIN:
      case SIGTTOU:
      case SIGURG:
      case SIGWINCH:
        continue;  // by default these ignore, stop or continue
    }
    struct sigaction action;
    if (sigaction(signal, nullptr, &action) == 0 && !(action.sa_flags & SA_SIGINFO) &&
        action.sa_handler == SIG_DFL) {
      return true;
    }
  }
  return false;
}
