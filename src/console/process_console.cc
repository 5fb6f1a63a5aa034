// The console on the process's own descriptors, and the echo-off terminal behind the password.
#include <errno.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "console/console.h"

namespace {

class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  size_t read(char* buffer, size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) return 0;
    }
  }

 private:
  int fd_;
};

// Straight to the descriptor: prompts must be on the screen before the read for their answer
// starts, and standard output and standard error must interleave in the order written.
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return;
      }
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

 private:
  int fd_;
};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Read by the signal handler, so plain globals written only while the handler is not installed.
struct termios savedSettings;
struct termios echoOffSettings;
struct sigaction previousActions[kSignalCount];
bool handled[kSignalCount];

void installHandler(int signal);

void onSignal(int signal) {
  int savedErrno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
  // The signal is blocked while its handler runs; unblocking delivers it now with its default
  // action. Only SIGTSTP comes back here, once the process is continued.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  installHandler(signal);
  tcsetattr(STDIN_FILENO, TCSANOW, &echoOffSettings);
  errno = savedErrno;
}

void installHandler(int signal) {
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

// Holds the listed signals back while the settings and the handlers change together, so no
// signal finds one changed and not the other.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

class SavedSettingsGuard : public EchoGuard {
 public:
  ~SavedSettingsGuard() override {
    SignalsHeld held;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
    for (int i = 0; i < kSignalCount; ++i) {
      if (handled[i]) sigaction(kSignals[i], &previousActions[i], nullptr);
    }
  }
};

class ProcessTerminal : public Terminal {
 public:
  bool inputIsTerminal() override {
    struct termios settings;
    return tcgetattr(STDIN_FILENO, &settings) == 0;
  }

  std::unique_ptr<EchoGuard> echoOff(std::string* error) override {
    if (tcgetattr(STDIN_FILENO, &savedSettings) != 0) {
      *error = strerror(errno);
      return nullptr;
    }
    echoOffSettings = savedSettings;
    echoOffSettings.c_lflag &= ~ECHO;
    echoOffSettings.c_lflag |= ICANON | ISIG;
    echoOffSettings.c_iflag |= ICRNL;
    SignalsHeld held;
    for (int i = 0; i < kSignalCount; ++i) {
      sigaction(kSignals[i], nullptr, &previousActions[i]);
      // A signal the process was told to ignore (nohup) stays ignored.
      handled[i] = previousActions[i].sa_handler != SIG_IGN;
      if (handled[i]) installHandler(kSignals[i]);
    }
    auto guard = std::make_unique<SavedSettingsGuard>();
    if (tcsetattr(STDIN_FILENO, TCSANOW, &echoOffSettings) != 0) {
      *error = strerror(errno);
      return nullptr;
    }
    return guard;
  }
};

}  // namespace

Console& processConsole() {
  static FdSource in(STDIN_FILENO);
  static FdSink out(STDOUT_FILENO);
  static FdSink err(STDERR_FILENO);
  static ProcessTerminal terminal;
  static Console console(in, out, err, &terminal, [] {
    struct termios settings;
    return colourWanted(std::getenv("NO_COLOR"), std::getenv("TERM"),
                        tcgetattr(STDOUT_FILENO, &settings) == 0);
  }());
  return console;
}
