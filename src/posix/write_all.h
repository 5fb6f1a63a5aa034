// Writing a whole text to a descriptor.
#pragma once

#include <string_view>

namespace posix {

/// Writes all of `bytes` to `fd`, again after a short write or an interrupted one; returns false
/// with errno set when the descriptor takes no more.
bool writeAll(int fd, std::string_view bytes);

}  // namespace posix
