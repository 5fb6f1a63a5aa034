// The console on the process's own descriptors, and the terminal behind standard input: its modes
// and the signal handlers that lift them whenever the process ends or stops.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "console/console.h"
#include "posix/signals.h"
#include "posix/write_all.h"

namespace {

class FDSource : public ByteSource {
 public:
  explicit FDSource(int fd) : fd_(fd) {}
  size_t read(char* buffer, size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) throw InputEnded{strerror(errno)};
    }
  }

 private:
  int fd_;
};

// Straight to the descriptor: prompts must be on the screen before the read for their answer
// starts, and standard output and standard error must interleave in the order written.
class FDSink : public ByteSink {
 public:
  explicit FDSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override { posix::writeAll(fd_, bytes); }

 private:
  int fd_;
};

// Every catchable signal whose default action ends or stops the process: each finds the terminal
// as the operator had it. Then the two that only tell the read something.
constexpr int kSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,  SIGUSR1,
    SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
    SIGPROF, SIGIO,   SIGPWR,  SIGSYS,  SIGTSTP, SIGTTIN,   SIGTTOU, SIGCONT, SIGWINCH,
};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Read by the signal handlers, so plain globals, written only while the signals are held.
struct termios savedSettings;
struct termios modeSettings;
volatile sig_atomic_t held = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
// A question waits on the terminal, whose descriptor for writing is lineFeedDescriptor.
volatile sig_atomic_t questionOpen = 0;
int lineFeedDescriptor = -1;
// The terminal is not the controlling one: its signal characters arrive as keys.
bool signalsAreKeys = false;
struct sigaction previousActions[kSignalCount];
bool handled[kSignalCount];

// A process in a background job must not change the terminal: the settings belong to whichever
// job is in the foreground. A terminal that is not the process's controlling one has no
// foreground to compare with (tcgetpgrp fails), and is the process's to set.
bool inForeground() {
  pid_t group = tcgetpgrp(STDIN_FILENO);
  return group < 0 || group == getpgrp();
}

void applyMode() {
  if (held && inForeground()) tcsetattr(STDIN_FILENO, TCSANOW, &modeSettings);
}

void installHandler(int signal);

// So that the shell's word for the signal ("Terminated") does not land on the question's line.
void endOpenLine() {
  if (questionOpen && lineFeedDescriptor >= 0) {
    ssize_t written = write(lineFeedDescriptor, "\n", 1);
    static_cast<void>(written);
  }
}

void onSignal(int signal) {
  int savedErrno = errno;
  // The shell ends the line itself after an interrupt from the keyboard.
  bool stops = signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU;
  if (!stops && signal != SIGINT) endOpenLine();
  // TCSAFLUSH: a half-typed answer or password is not left for the shell to read as a command.
  if (inForeground()) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedSettings);
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
  // The signal is blocked while its handler runs; unblocking delivers it now with its default
  // action. Only the stop signals come back here, once the process is continued.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  installHandler(signal);
  applyMode();
  continued = 1;
  errno = savedErrno;
}

void onContinue(int) {
  int savedErrno = errno;
  applyMode();
  continued = 1;
  errno = savedErrno;
}

void onResize(int) { resized = 1; }

void installHandler(int signal) {
  struct sigaction action = {};
  action.sa_handler = signal == SIGCONT ? onContinue : signal == SIGWINCH ? onResize : onSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting for a key returns, so the line is drawn again at once.
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

// The listed signals, held back while the settings and the handlers change together, so no
// signal finds one changed and not the other.
sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

void editSettings(struct termios* settings) {
  settings->c_lflag &= ~(ICANON | ECHO | IEXTEN);
  // Where no signal would come of them, the signal characters reach the program as keys.
  if (signalsAreKeys) {
    settings->c_lflag &= ~ISIG;
  } else {
    settings->c_lflag |= ISIG;
  }
  settings->c_cc[VMIN] = 1;
  settings->c_cc[VTIME] = 0;
}

bool sameDevice(int a, int b) {
  struct stat first, second;
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

class ProcessTerminal : public Terminal {
 public:
  bool inputIsTerminal() override {
    struct termios settings;
    return tcgetattr(STDIN_FILENO, &settings) == 0;
  }

  // Where the terminal is not the controlling one, its signal characters are left to the
  // program. Until restore(), every signal that ends or stops the process gives the saved settings
  // back first (discarding what was typed and not read), and a continue puts the mode on again.
  TerminalOutcome enter() override {
    {
      posix::SignalsHeld signalsHeld(handledSignals());
      if (!held) {
        if (tcgetattr(STDIN_FILENO, &savedSettings) != 0) return {strerror(errno)};
        // Only the controlling terminal sends signals for its characters (setsid -w runs a
        // program on one that is not).
        signalsAreKeys = tcgetsid(STDIN_FILENO) < 0;
        lineFeedDescriptor = echoDescriptor();
        for (int i = 0; i < kSignalCount; ++i) {
          sigaction(kSignals[i], nullptr, &previousActions[i]);
          // A signal the process was told to ignore (nohup) stays ignored.
          handled[i] = previousActions[i].sa_handler != SIG_IGN;
          if (handled[i]) installHandler(kSignals[i]);
        }
      }
      modeSettings = savedSettings;
      editSettings(&modeSettings);
      held = 1;
    }
    // Outside the foreground nothing is changed now: the read stops the process until it is
    // brought back, and the handlers apply the settings then.
    while (inForeground()) {
      if (tcsetattr(STDIN_FILENO, TCSANOW, &modeSettings) == 0) break;
      if (errno != EINTR) return {strerror(errno)};
    }
    return {};
  }

  void restore(bool discardTypedAhead) override {
    posix::SignalsHeld signalsHeld(handledSignals());
    if (!held) return;
    held = 0;
    questionOpen = 0;
    if (inForeground()) {
      tcsetattr(STDIN_FILENO, discardTypedAhead ? TCSAFLUSH : TCSANOW, &savedSettings);
    }
    for (int i = 0; i < kSignalCount; ++i) {
      if (handled[i]) sigaction(kSignals[i], &previousActions[i], nullptr);
    }
  }

  // What follows the end of an answer stays in the terminal's queue for the next reader. A
  // hang-up (the terminal's end closed) ends the process as SIGHUP does, unless SIGHUP is ignored.
  TerminalReadOutcome read(char* buffer, size_t size) override {
    if (inForeground()) {
      // A stop, a continue or a resize only sets a flag for the editor. Held back from the look
      // at the flags until the wait for a key lets them in, none can slip in between and leave
      // the read waiting with a line to draw again. (In the background the read below stops the
      // process or fails at once, where a wait would not end.)
      sigset_t wake, previous;
      sigemptyset(&wake);
      for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH}) sigaddset(&wake, signal);
      sigprocmask(SIG_BLOCK, &wake, &previous);
      Wait wait = waitForInput(&previous);
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      if (wait == Wait::kInterrupted) return {TerminalRead::kInterrupted};
      if (wait == Wait::kHungUp) return hungUp();
    }
    ssize_t n = takeAnswerBytes(buffer, size);
    if (n > 0) return {TerminalRead::kBytes, static_cast<size_t>(n)};
    if (n == 0) return hungUp();
    if (errno == EINTR) return {TerminalRead::kInterrupted};
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Someone left the terminal non-blocking: wait for a key as a blocking read would.
      struct pollfd wait = {STDIN_FILENO, POLLIN, 0};
      if (poll(&wait, 1, -1) < 0 && errno == EINTR) return {TerminalRead::kInterrupted};
      return read(buffer, size);
    }
    // In the foreground only a terminal whose far end has closed fails a read with EIO; an
    // orphaned job's reads fail so too, and that is an error to report.
    if (errno == EIO && inForeground()) return hungUp();
    return {TerminalRead::kFailed, 0, strerror(errno)};
  }

  bool inputWithin(int milliseconds) override {
    struct pollfd wait = {STDIN_FILENO, POLLIN, 0};
    if (!paced_) return poll(&wait, 1, milliseconds) > 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      if (poll(&wait, 1, 0) > 0) return true;
      auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) return false;
      struct timespec pause = period(std::min<Clock::duration>(left, kPeriod));
      if (nanosleep(&pause, nullptr) != 0) return false;
    }
  }

  void pace(bool paced) override { paced_ = paced; }

  TerminalKeys keys() override {
    const cc_t* c = savedSettings.c_cc;
    return {.erase = c[VERASE],
            .kill = c[VKILL],
            .wordErase = c[VWERASE],
            .interrupt = c[VINTR],
            .quit = c[VQUIT],
            .suspend = c[VSUSP],
            .signalsAreKeys = signalsAreKeys};
  }

  void signalKey(int signal) override {
    // No shell saw an interrupt here to end the line after it.
    if (signal == SIGINT) endOpenLine();
    raise(signal);
  }

  void lineOpen(bool open) override { questionOpen = open ? 1 : 0; }

  void echo(std::string_view bytes) override { FDSink(echoDescriptor()).write(bytes); }

  int columns() override {
    struct winsize size;
    if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
  }

  int rows() override {
    struct winsize size;
    if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_row;
  }

  bool showsOutput() override { return sameDevice(STDIN_FILENO, STDOUT_FILENO); }

  bool movesCursor() override {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
  }

  TerminalEvents takeEvents() override {
    TerminalEvents events;
    events.continued = continued != 0;
    events.resized = resized != 0;
    continued = 0;
    resized = 0;
    return events;
  }

 private:
  using Clock = std::chrono::steady_clock;
  // The period of a paced read: short enough that typing feels immediate.
  static constexpr Clock::duration kPeriod = std::chrono::milliseconds(20);

  enum class Wait { kReady, kInterrupted, kHungUp };

  static struct timespec period(Clock::duration length) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(length).count();
    return {.tv_sec = static_cast<time_t>(ns / 1'000'000'000), .tv_nsec = ns % 1'000'000'000};
  }

  // Waits, with `mask` letting the wake-up signals in, until input is there or the terminal has
  // hung up. Paced, it sleeps a period at a time and looks without waiting on the terminal.
  Wait waitForInput(const sigset_t* mask) {
    if (continued || resized) return Wait::kInterrupted;
    struct pollfd wait = {STDIN_FILENO, POLLIN, 0};
    struct timespec pause = period(kPeriod);
    for (;;) {
      int ready = paced_ ? poll(&wait, 1, 0) : ppoll(&wait, 1, nullptr, mask);
      if (ready < 0) return errno == EINTR ? Wait::kInterrupted : Wait::kReady;
      if (ready > 0) return (wait.revents & POLLIN) == 0 ? Wait::kHungUp : Wait::kReady;
      if (ppoll(nullptr, 0, &pause, mask) < 0 && errno == EINTR) return Wait::kInterrupted;
    }
  }

  // Reads what has arrived one byte at a time, up to the end of an answer: the bytes after it
  // are the next question's, or the shell's.
  ssize_t takeAnswerBytes(char* buffer, size_t size) {
    size_t taken = 0;
    // How many bytes are known to be queued: asked again only once they are taken, so a paste
    // costs one read per byte and not one more call beside each.
    int queued = 1;
    while (taken < size) {
      ssize_t n = ::read(STDIN_FILENO, buffer + taken, 1);
      if (n <= 0) return taken > 0 ? static_cast<ssize_t>(taken) : n;
      unsigned char byte = static_cast<unsigned char>(buffer[taken++]);
      if (byte == '\r' || byte == '\n' || (byte != 0 && byte == modeSettings.c_cc[VEOF])) break;
      if (--queued > 0) continue;
      if (ioctl(STDIN_FILENO, FIONREAD, &queued) != 0 || queued <= 0) break;
    }
    return static_cast<ssize_t>(taken);
  }

  // The terminal's far end has closed: the run ends as the hang-up signal ends it, unless that
  // is ignored (nohup), when the read says the terminal has gone.
  TerminalReadOutcome hungUp() {
    raise(SIGHUP);
    return {TerminalRead::kNothing};
  }

  bool paced_ = false;
  // Standard input is nearly always open for writing too; when it is not, the same terminal by
  // its name.
  int echoDescriptor() {
    if (echoFD_ < 0) {
      int flags = fcntl(STDIN_FILENO, F_GETFL);
      if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
        echoFD_ = STDIN_FILENO;
      } else if (const char* name = ttyname(STDIN_FILENO); name != nullptr) {
        echoFD_ = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
      }
    }
    return echoFD_;
  }

  int echoFD_ = -1;
};

}  // namespace

Console& processConsole() {
  static FDSource in(STDIN_FILENO);
  static FDSink out(STDOUT_FILENO);
  static FDSink err(STDERR_FILENO);
  static ProcessTerminal terminal;
  static Console console(in, out, err, &terminal, [] {
    struct termios settings;
    return colourWanted(std::getenv("NO_COLOR"), std::getenv("TERM"),
                        tcgetattr(STDOUT_FILENO, &settings) == 0);
  }());
  return console;
}
