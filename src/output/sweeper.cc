#include "output/sweeper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "output/ending_signals.h"
#include "posix/signals.h"

using posix::Descriptor;

namespace {

// Removes the directory `name` in `parent` if it is still the one made (`device`, `inode`), is
// empty, and no other run holds it (each holds its document's directory with a shared flock, so
// the exclusive one, not waited for, fails). Between the last look at the name and rmdir a
// moment remains in which the name could be changed, but only by the owner of `parent`: the
// directories the writer accepts can be written by no other user.
void removeIfOurs(int parent, const char* name, dev_t device, ino_t inode) {
  auto same = [&](const struct stat& status) {
    return status.st_dev == device && status.st_ino == inode;
  };
  Descriptor directory(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status;
  if (directory.get() < 0 || fstat(directory.get(), &status) != 0 || !same(status)) return;
  if (flock(directory.get(), LOCK_EX | LOCK_NB) != 0) return;
  if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !same(status)) return;
  unlinkat(parent, name, AT_REMOVEDIR);
}

// A directory as the sweeper knows it: announced, and made once its device is known.
struct Announced {
  Descriptor parent;
  SweeperNote note;
  bool made = false;
};

// The sweeper's own loop: takes the notes of `socket` until the run says its directories stay
// ('K'), or ends without saying so, and then removes what it made. A directory announced but not
// known to be made has a name only this run could have chosen, and goes if it is empty. The run
// (`run`, a pidfd) is waited for first: its socket may close before the descriptor that holds
// its lock on the document's directory, which would make that directory look in use.
void sweep(int socket, int run) {
  std::vector<Announced> announced;
  for (;;) {
    Announced next;
    iovec part = {&next.note, sizeof next.note};
    msghdr message = {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof next.note)) break;
    if (next.note.kind == 'K') return;
    if (next.note.kind == 'M' && !announced.empty()) {
      announced.back().made = true;
      announced.back().note.device = next.note.device;
      announced.back().note.inode = next.note.inode;
      continue;
    }
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (next.note.kind != 'T' || header == nullptr || header->cmsg_type != SCM_RIGHTS) continue;
    int parent;
    std::memcpy(&parent, CMSG_DATA(header), sizeof parent);
    next.parent.reset(parent);
    next.note.temporary[NAME_MAX] = next.note.name[NAME_MAX] = '\0';
    announced.push_back(std::move(next));
  }
  if (announced.empty()) return;
  pollfd ended = {.fd = run, .events = POLLIN, .revents = 0};
  while (run >= 0 && poll(&ended, 1, -1) < 0 && errno == EINTR) {
  }
  for (auto directory = announced.rbegin(); directory != announced.rend(); ++directory) {
    const SweeperNote& note = directory->note;
    const int parent = directory->parent.get();
    if (!directory->made) {
      unlinkat(parent, note.temporary, AT_REMOVEDIR);
      continue;
    }
    removeIfOurs(parent, note.name, note.device, note.inode);
    removeIfOurs(parent, note.temporary, note.device, note.inode);
  }
}

}  // namespace

// MSG_NOSIGNAL: a helper that is gone (killed, out of memory) must not end this process with
// SIGPIPE; the directories then stay on the ways out that run no destructor, as they would
// without it.
void tell(int sweeper, const SweeperNote& note, int directory) {
  if (sweeper < 0) return;
  iovec part = {const_cast<SweeperNote*>(&note), sizeof note};
  msghdr message = {};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (directory >= 0) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &directory, sizeof(int));
  }
  while (sendmsg(sweeper, &message, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

void removeIfOurs(const std::vector<MadeDirectory>& made) {
  for (auto directory = made.rbegin(); directory != made.rend(); ++directory) {
    removeIfOurs(directory->parent.get(), directory->name.c_str(), directory->device,
                 directory->inode);
  }
}

// Starts the process that removes the directories this one makes, should it end without saying
// that they stay: a signal (the terminal's handlers end the process from within theirs), a crash
// or SIGKILL run no destructor. It starts before the first directory is made and learns of each
// before it is made (makeDirectory). It is a grandchild in a session of its own, so no terminal
// signal reaches it and nobody waits for it; it keeps only its end of the socket, and calls
// `forgetSecrets` at once, since it never needs what this process was told. Signals are held
// until it stands in its session, so Ctrl-C at once cannot end it with this process. Returns the
// socket's other end, or none when it cannot be started: the directories then stay on those ways
// out.
Descriptor startSweeper(const std::function<void()>& forgetSecrets) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return Descriptor();
  Descriptor listening(ends[0]);
  Descriptor telling(ends[1]);
  // glibc 2.36's declaration of pidfd_open misses C linkage; the system call is the same.
  Descriptor run(static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0)));
  posix::SignalsHeld held(everyEndingSignal());
  pid_t child = fork();
  if (child < 0) return Descriptor();
  if (child == 0) {
    if (forgetSecrets) forgetSecrets();
    // Closed before this process is waited for: a copy of a held directory's descriptor would
    // keep its run's lock, and the run's own cleanup would then find the directory in use.
    unsigned int next = 0;
    for (int fd : {std::min(listening.get(), run.get()), std::max(listening.get(), run.get())}) {
      if (fd < 0) continue;
      if (static_cast<unsigned int>(fd) > next) close_range(next, fd - 1, 0);
      next = fd + 1;
    }
    close_range(next, ~0U, 0);
    setsid();
    if (fork() != 0) _exit(0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    sweep(listening.get(), run.get());
    _exit(0);
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return telling;
}
