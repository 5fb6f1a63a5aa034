#include "pki/base64.h"

#include <array>
#include <cstdint>

#include "posix/wipe.h"

namespace {

constexpr int kInvalid = -1;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeTable() {
  std::array<int8_t, 256> table{};
  table.fill(kInvalid);
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

constexpr std::array<int8_t, 256> kTable = makeTable();

int valueOf(char c) { return kTable[static_cast<unsigned char>(c)]; }

}  // namespace

// An empty text decodes to no bytes.
std::optional<std::string> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  // The text may be a private key's: what was decoded of a text refused is wiped.
  auto refuse = [&out]() -> std::optional<std::string> {
    posix::wipe(out);
    return std::nullopt;
  };
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    // "=" may stand only in the last quartet, as "xx==" or "xxx=".
    size_t padding = 0;
    if (last && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    int v[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < 4 - padding; ++k) {
      v[k] = valueOf(text[i + k]);
      if (v[k] == kInvalid) return refuse();
    }
    uint32_t group = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<char>(group >> 16));
    if (padding == 2) {
      // A text with bits set below the last whole byte was not written by an encoder; accepting
      // it would let two different answers stand for the same bytes.
      if ((v[1] & 0x0f) != 0) return refuse();
      break;
    }
    out.push_back(static_cast<char>(group >> 8));
    if (padding == 1) {
      if ((v[2] & 0x03) != 0) return refuse();
      break;
    }
    out.push_back(static_cast<char>(group));
  }
  return out;
}

std::string encodeBase64(std::string_view input) {
  std::string out;
  out.reserve((input.size() + 2) / 3 * 4);
  size_t i = 0;
  const auto byte = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(input[at]));
  };
  for (; i + 3 <= input.size(); i += 3) {
    uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out += kAlphabet[group >> 18];
    out += kAlphabet[group >> 12 & 63];
    out += kAlphabet[group >> 6 & 63];
    out += kAlphabet[group & 63];
  }
  if (size_t rest = input.size() - i; rest > 0) {
    uint32_t group = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    out += kAlphabet[group >> 18];
    out += kAlphabet[group >> 12 & 63];
    out += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}
