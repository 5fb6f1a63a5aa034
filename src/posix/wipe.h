// Clearing the memory that held a secret, so that no later reader of the process's memory (a
// crash collector, a freed block handed out again) finds it.
#pragma once

#include <cstddef>
#include <string>

namespace posix {

/// Overwrites `size` bytes at `data` with zeros; the compiler never drops it as a dead store.
void wipe(void* data, size_t size);

/// Overwrites the whole of `text`'s buffer, its spare capacity included, with zeros and leaves
/// `text` empty and without a buffer of its own.
void wipe(std::string& text);

}  // namespace posix
