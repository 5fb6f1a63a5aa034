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
  kNoPemBlock,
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

/// Decodes `answer` (base64 of a PEM text), parses the first PEM block as a certificate and
/// verifies it for `fqdn` at the current time, stopping at the first failure: the certificate
/// itself (unhandled critical extensions, validity period); the host name (DNS names without
/// regard to case, "*" only as a whole leftmost label matching one label, never the common
/// name; IP addresses when `fqdn` is one); a chain to a trusted certificate built from the trusted
/// certificates alone, each of which is an anchor whether self-signed or not (so a certificate
/// that is itself trusted passes); on every certificate of the chain that lists extended key
/// usages, serverAuth or anyExtendedKeyUsage among them (key usage and Netscape type of the leaf
/// play no part); and the certificate-policy rules with anyPolicy as the initial policy set.
/// When the host name fails, a DNS name "*.B" with B not empty still stands in for it if `fqdn`
/// is B or ends with "." and B, byte for byte; the chain and usage checks are made all the same.
/// When `fqdn` matched through a wildcard (or that fallback), `fqdn` itself must also lie in
/// the permitted and outside the excluded DNS subtrees of every authority on the chain, or the
/// check fails as the verifier's own name-constraint checks fail.
/// The trusted certificates are those of `trust`.
CertificateCheck checkCertificate(std::string_view answer, std::string_view fqdn,
                                  TrustStore& trust);
