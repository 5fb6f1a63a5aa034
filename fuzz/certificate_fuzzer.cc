// Certificate parsing and verification for a host name. The input is either the pasted answer
// itself or a host name and DER bytes that are wrapped into the answer a user would paste, so
// that mutations reach the X.509 parser and the verifier instead of stopping at base64. The
// trusted roots are the fixed test root that signed the seed certificates, so a run does not
// depend on the machine's trust store.
//
// Input: a mode byte; mode 0: the answer (host ctl.example.com); otherwise a length byte, that
// many bytes of host name, and the DER certificate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pki/base64.h"
#include "pki/certificate.h"
#include "pki/pem.h"

namespace {

std::string answerFor(std::string_view der) {
  std::string body = encodeBase64(der);
  std::string pem = "-----BEGIN CERTIFICATE-----\n";
  for (size_t at = 0; at < body.size(); at += 64) pem += body.substr(at, 64) + "\n";
  pem += "-----END CERTIFICATE-----\n";
  return encodeBase64(pem);
}

// The verdicts that the answer's outer layers decide must agree with those layers on their own.
void checkLayers(std::string_view answer, const CertificateCheck& check) {
  std::optional<std::string> pem = decodeBase64(answer);
  bool badBase64 = !pem;
  bool noBlock = pem && !firstPEMBlock(*pem);
  if (badBase64 != (check.verdict == CertificateVerdict::kBadBase64)) std::abort();
  if (noBlock != (check.verdict == CertificateVerdict::kNoPEMBlock)) std::abort();
  if (check.verdict == CertificateVerdict::kFailed && check.failure.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SSL_CERT_FILE", SETUPSMITH_FUZZ_ROOTS, 1);
  setenv("SSL_CERT_DIR", "/nonexistent", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The roots are read once for the whole run, as the program reads them once for its own.
  static TrustStore trust;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 0) {
    checkLayers(rest, checkCertificate(rest, "ctl.example.com", trust));
    return 0;
  }
  size_t hostLength = std::min<size_t>(static_cast<uint8_t>(rest[0]), rest.size() - 1);
  std::string_view host = rest.substr(1, hostLength);
  std::string answer = answerFor(rest.substr(1 + hostLength));
  checkLayers(answer, checkCertificate(answer, host, trust));
  return 0;
}
