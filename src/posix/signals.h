// Holding signals back for a stretch of code.
#pragma once

#include <signal.h>

namespace posix {

/// Holds back (blocks) the signals of a set while it lives, and restores the mask it found when
/// it goes; a signal that came meanwhile is delivered then.
class SignalsHeld {
 public:
  /// Blocks the signals of `signals`, besides those blocked already.
  explicit SignalsHeld(const sigset_t& signals) { sigprocmask(SIG_BLOCK, &signals, &previous_); }
  /// Restores the mask found at the start.
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace posix
