// Strict base64: what decodes must be the one canonical encoding of its bytes, and any bytes
// must come back from their encoding unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "pki/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  std::optional<std::string> decoded = decodeBase64(input);
  if (decoded && encodeBase64(*decoded) != input) std::abort();

  std::optional<std::string> roundTrip = decodeBase64(encodeBase64(input));
  if (!roundTrip || *roundTrip != input) std::abort();
  return 0;
}
