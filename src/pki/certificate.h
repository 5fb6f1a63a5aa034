// Checking a pasted server certificate for the controller's host name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pki/trust_store.h"

/// How a pasted certificate fared; each value but kAccepted stands for one refusal message.
enum class CertificateVerdict {
  kAccepted,
  /// The answer is not strict base64.
  kBadBase64,
  /// The decoded bytes hold no well-formed PEM block.
  kNoPEMBlock,
  /// The block's content is not one DER-encoded X.509 certificate.
  kNotCertificate,
  /// The certificate does not name the host, and no wildcard name qualifies as a fallback.
  kHostNameMismatch,
  /// No chain leads from the certificate to a trusted certificate.
  kUnknownAuthority,
  /// Any other check failed; `failure` describes it.
  kFailed,
};

/// The verdict on a pasted certificate and what its messages carry.
struct CertificateCheck {
  CertificateVerdict verdict = CertificateVerdict::kAccepted;
  /// The DNS names of the subject alternative names, in their order (for kHostNameMismatch).
  std::vector<std::string> dnsNames;
  /// The verifier's one-line description of the failed check (for kFailed).
  std::string failure;
};

/// Decodes `answer` (base64 of a PEM text) and verifies its first certificate for the host
/// `fqdn` at the current time against the certificates of `trust`; the first failure decides.
CertificateCheck checkCertificate(std::string_view answer, std::string_view fqdn,
                                  TrustStore& trust);
