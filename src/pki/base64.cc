#include "pki/base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr int kInvalid = -1;

constexpr std::array<int8_t, 256> makeTable() {
  std::array<int8_t, 256> table{};
  table.fill(kInvalid);
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
  return table;
}

constexpr std::array<int8_t, 256> kTable = makeTable();

int valueOf(char c) { return kTable[static_cast<unsigned char>(c)]; }

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    // "=" may stand only in the last quartet, as "xx==" or "xxx=".
    size_t padding = 0;
    if (last && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    int v[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < 4 - padding; ++k) {
      v[k] = valueOf(text[i + k]);
      if (v[k] == kInvalid) return std::nullopt;
    }
    uint32_t group = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<char>(group >> 16));
    if (padding == 2) {
      // A text with bits set below the last whole byte was not written by an encoder; accepting
      // it would let two different answers stand for the same bytes.
      if ((v[1] & 0x0f) != 0) return std::nullopt;
      break;
    }
    out.push_back(static_cast<char>(group >> 8));
    if (padding == 1) {
      if ((v[2] & 0x03) != 0) return std::nullopt;
      break;
    }
    out.push_back(static_cast<char>(group));
  }
  return out;
}
