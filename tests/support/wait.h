// Waiting for what another process does: every such wait in the tests looks again and again until
// a deadline, so a loaded machine makes a test slower, never wrong.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>

namespace test_support {

/// How long any test waits for another process before it calls the effect missing: long enough
/// for a sanitized build beside a parallel suite on a busy machine.
inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(30);

/// Whether `condition` holds within `limit`: tried at once, then every few milliseconds, and a
/// last time at the deadline.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = kWaitLimit);

/// The voluntary context switches of `pid` so far (its sleeps); -1 when they cannot be read.
long voluntarySwitches(pid_t pid);

/// Whether `pid` sleeps `wakes` more times than the `before` it had slept, within `limit`: a
/// program that reads at a fixed period has then looked at its input since.
bool wokenSince(pid_t pid, long before, long wakes, std::chrono::milliseconds limit = kWaitLimit);

/// The bytes `pid` has read so far (rchar of /proc/PID/io); -1 when they cannot be read, as for
/// a process that is not dumpable unless this one is root.
long bytesRead(pid_t pid);

/// Whether `pid` reads `count` more bytes than the `before` it had read, within `limit`: the keys
/// typed since are its own, no longer the terminal's.
bool readSince(pid_t pid, long before, size_t count, std::chrono::milliseconds limit = kWaitLimit);

}  // namespace test_support
