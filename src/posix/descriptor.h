// A file descriptor owned by one object.
#pragma once

#include <unistd.h>

#include <utility>

namespace posix {

/// Owns a file descriptor (or none, -1) and closes it when it goes; movable, not copyable.
class Descriptor {
 public:
  /// Takes `fd`, which may be -1.
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  /// Closes the descriptor held, if any.
  ~Descriptor() { reset(-1); }
  /// Takes the other's descriptor, leaving it none.
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  /// Closes the descriptor held and takes the other's, leaving it none.
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  /// The descriptor, or -1.
  int get() const { return fd_; }
  /// Closes the descriptor held, if any, and takes `fd`.
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  /// Closes now and returns close's own result, for a caller that must know it; -1 with EBADF
  /// when none was held.
  int closeNow() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

}  // namespace posix
