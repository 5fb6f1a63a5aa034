/*
 * Runs the two prompts for the operator's certificate and key; each asks until one line passes its
 * check and turns every refused verdict into a line of its own. The certificate's verdict comes
 * from checkCertificate against the caller's trust store, which the caller keeps across calls. The
 * key's verdict comes from checkPrivateKey, with answers hidden and each refused one wiped.
 */
#include "prompts/certificate_prompts.h"

#include "pki/certificate.h"
#include "pki/private_key.h"
#include "posix/wipe.h"
#include "text/escape.h"

namespace {

constexpr std::string_view kBase64Line =
    "Invalid base64 input. Please provide a valid base64 encoded string.";
constexpr std::string_view kPEMLine =
    "Invalid PEM format. Please provide a valid PEM encoded string.";

// Names are joined by single spaces inside brackets. A certificate naming "b.example.org" then
// "a.example.org" shows as "[b.example.org a.example.org]", and one without DNS names shows as
// "[]".
std::string hostNameLine(std::string_view fqdn, const std::vector<std::string>& dnsNames) {
  std::string line =
      "Certificate verification failed: hostname mismatch. Please provide a certificate that "
      "matches the FQDN. Provided FQDN: ";
  line += escapeForTerminal(fqdn);
  line += ", Certificate FQDNs: [";
  for (size_t i = 0; i < dnsNames.size(); ++i) {
    if (i > 0) line += ' ';
    // The names come from a certificate nobody has verified yet.
    line += escapeForTerminal(dnsNames[i]);
  }
  line += "]\n";
  return line;
}

}  // namespace

std::string promptBase64Cert(Console& console, std::string_view message, std::string_view fqdn,
                             TrustStore& trust) {
  for (;;) {
    console.print(message);
    std::string answer = console.readLine();
    CertificateCheck check = checkCertificate(answer, fqdn, trust);
    // Each refused verdict prints its line and loops to ask again. Only an accepted answer leaves
    // the loop, and InputEnded from readLine ends it early.
    switch (check.verdict) {
      case CertificateVerdict::kAccepted:
        return answer;
      case CertificateVerdict::kBadBase64:
        console.redLine(kBase64Line);
        break;
      case CertificateVerdict::kNoPEMBlock:
        console.redLine(kPEMLine);
        break;
      case CertificateVerdict::kNotCertificate:
        console.redLine("Invalid certificate. Please provide a valid certificate.");
        break;
      // This line and the kFailed one are printed plainly, not through redLine like the other
      // refusals.
      case CertificateVerdict::kHostNameMismatch:
        console.print(hostNameLine(fqdn, check.dnsNames));
        break;
      case CertificateVerdict::kUnknownAuthority:
        console.redLine(
            "Certificate verification failed: unknown authority. Please provide a certificate "
            "signed by a trusted CA.");
        break;
      case CertificateVerdict::kFailed:
        // The failure text comes from the check itself, for example "certificate has expired".
        console.print("Certificate verification failed: " + check.failure + "\n");
        break;
    }
  }
}

std::string promptBase64Key(Console& console, std::string_view message) {
  // A private key must not stay on the screen, in its scrollback or in a session log.
  HiddenAnswers hidden(console);
  for (;;) {
    console.print(message);
    std::string answer = console.readLine();
    switch (checkPrivateKey(answer)) {
      case KeyCheck::kAccepted:
        return answer;
      case KeyCheck::kBadBase64:
        console.redLine(kBase64Line);
        break;
      case KeyCheck::kNoPEMBlock:
        console.redLine(kPEMLine);
        break;
      case KeyCheck::kNotPrivateKey:
        console.redLine("Invalid private key. Please provide a valid private key.");
        break;
    }
    // A refused answer may still be most of a key.
    posix::wipe(answer);
  }
}
