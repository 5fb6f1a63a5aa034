// Buffers that may hold a secret (a password, a key, the keys typed for them) grow without leaving
// a copy of it in memory they give back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "posix/wipe.h"

/// Makes `buffer` hold at least `size` bytes without moving again; when it has to move, the bytes
/// it leaves are wiped. Keeps its content.
inline void reserveWiped(std::string& buffer, size_t size) {
  if (size <= buffer.capacity()) return;
  std::string grown;
  grown.reserve(std::max(size, 2 * buffer.capacity()));
  grown.assign(buffer);
  posix::wipe(buffer);
  buffer = std::move(grown);
}

/// Drops the first `count` bytes of `buffer`, wiping the bytes left behind its new end.
inline void dropWiped(std::string& buffer, size_t count) {
  size_t size = buffer.size();
  buffer.erase(0, count);
  posix::wipe(buffer.data() + buffer.size(), size - buffer.size());
}
