#include "posix/wipe.h"

#include <string.h>

namespace posix {

void wipe(void* data, size_t size) { explicit_bzero(data, size); }

void wipe(std::string& text) {
  // What lies past the size is the buffer too, and may hold an earlier, longer content.
  text.resize(text.capacity());
  explicit_bzero(text.data(), text.size());
  text.clear();
  text.shrink_to_fit();
}

}  // namespace posix
