// Private-key parsing: PKCS #1, PKCS #8 and SEC 1 in DER, and everything that is none of them.
// The input is either the pasted answer itself or DER bytes wrapped into the answer a user would
// paste, so that mutations reach the key decoders instead of stopping at base64.
//
// Input: a mode byte; mode 0: the answer; otherwise the DER key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pki/base64.h"
#include "pki/pem.h"
#include "pki/private_key.h"

namespace {

std::string answerFor(std::string_view der) {
  std::string body = encodeBase64(der);
  std::string pem = "-----BEGIN PRIVATE KEY-----\n";
  for (size_t at = 0; at < body.size(); at += 64) pem += body.substr(at, 64) + "\n";
  pem += "-----END PRIVATE KEY-----\n";
  return encodeBase64(pem);
}

// The verdicts that the answer's outer layers decide must agree with those layers on their own.
void checkLayers(std::string_view answer, KeyCheck check) {
  std::optional<std::string> pem = decodeBase64(answer);
  bool badBase64 = !pem;
  bool noBlock = pem && !firstPEMBlock(*pem);
  if (badBase64 != (check == KeyCheck::kBadBase64)) std::abort();
  if (noBlock != (check == KeyCheck::kNoPEMBlock)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string answer = data[0] == 0 ? std::string(rest) : answerFor(rest);
  checkLayers(answer, checkPrivateKey(answer));
  return 0;
}
