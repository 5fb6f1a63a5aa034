#include "pki/certificate.h"

#include <arpa/inet.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

#include "pki/base64.h"
#include "pki/openssl_init.h"
#include "pki/pem.h"

namespace {

struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

struct StoreContextFree {
  void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};

/// One DER certificate filling the whole of `der`, with extensions that decode.
X509Ptr parseCertificate(std::string_view der) {
  const auto* start = reinterpret_cast<const unsigned char*>(der.data());
  const unsigned char* next = start;
  X509Ptr cert(d2i_X509(nullptr, &next, static_cast<long>(der.size())));
  if (cert == nullptr || next != start + der.size()) return nullptr;
  if (X509_get_extension_flags(cert.get()) & EXFLAG_INVALID) return nullptr;
  return cert;
}

std::vector<std::string> dnsNamesOf(X509* cert) {
  std::vector<std::string> names;
  auto* altNames =
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (altNames == nullptr) return names;
  for (int i = 0; i < sk_GENERAL_NAME_num(altNames); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(altNames, i);
    if (name->type != GEN_DNS) continue;
    names.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(name->d.dNSName)),
                       ASN1_STRING_length(name->d.dNSName));
  }
  GENERAL_NAMES_free(altNames);
  return names;
}

/// The checks of the certificate on its own, as the verifier's error code.
int checkItself(X509* cert) {
  if (X509_get_extension_flags(cert) & EXFLAG_CRITICAL) {
    return X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION;
  }
  int notBefore = X509_cmp_current_time(X509_get0_notBefore(cert));
  if (notBefore == 0) return X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD;
  if (notBefore > 0) return X509_V_ERR_CERT_NOT_YET_VALID;
  int notAfter = X509_cmp_current_time(X509_get0_notAfter(cert));
  if (notAfter == 0) return X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD;
  if (notAfter < 0) return X509_V_ERR_CERT_HAS_EXPIRED;
  return X509_V_OK;
}

bool namesHost(X509* cert, std::string_view fqdn) {
  std::string host(fqdn);
  if (host.empty() || host.find('\0') != std::string::npos) return false;
  unsigned char address[16];
  if (inet_pton(AF_INET, host.c_str(), address) == 1) {
    return X509_check_ip(cert, address, 4, 0) == 1;
  }
  if (inet_pton(AF_INET6, host.c_str(), address) == 1) {
    return X509_check_ip(cert, address, 16, 0) == 1;
  }
  // OpenSSL reads a leading dot as "the domain or any name below it".
  if (host.front() == '.') return false;
  return X509_check_host(cert, host.data(), host.size(),
                         X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS,
                         nullptr) == 1;
}

/// The fallback for a failed host-name check: some name "*.B" whose base B is `fqdn` itself or
/// a whole-label suffix of it. Without the label boundary "*.ample.com" would cover example.com.
bool isValidWildcard(const std::vector<std::string>& dnsNames, std::string_view fqdn) {
  for (std::string_view name : dnsNames) {
    if (name.size() <= 2 || !name.starts_with("*.")) continue;
    std::string_view base = name.substr(2);
    if (fqdn == base) return true;
    if (fqdn.size() > base.size() && fqdn.ends_with(base) &&
        fqdn[fqdn.size() - base.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

/// True for the errors that mean no path of valid signatures leads to a trusted root.
bool isAuthorityError(int error) {
  switch (error) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
      return true;
    default:
      return false;
  }
}

/// Whether `fqdn` lies in the DNS subtree `base`, as OpenSSL matches a DNS name to a name
/// constraint: an empty base holds every name; otherwise the name ends with the base, without
/// regard to ASCII case, at a label boundary (or the base itself starts with ".").
bool inSubtree(std::string_view fqdn, std::string_view base) {
  if (base.empty()) return true;
  if (fqdn.size() < base.size()) return false;
  std::string_view end = fqdn.substr(fqdn.size() - base.size());
  if (fqdn.size() > base.size() && base.front() != '.' &&
      fqdn[fqdn.size() - base.size() - 1] != '.') {
    return false;
  }
  return OPENSSL_strncasecmp(end.data(), base.data(), base.size()) == 0;
}

/// Whether `fqdn` matches a DNS subtree among `subtrees`; sets `*any` when there is one at all.
bool inDNSSubtrees(std::string_view fqdn, const STACK_OF(GENERAL_SUBTREE) * subtrees, bool* any) {
  *any = false;
  for (int i = 0; i < sk_GENERAL_SUBTREE_num(subtrees); ++i) {
    const GENERAL_NAME* base = sk_GENERAL_SUBTREE_value(subtrees, i)->base;
    if (base->type != GEN_DNS) continue;
    *any = true;
    std::string_view text(reinterpret_cast<const char*>(ASN1_STRING_get0_data(base->d.dNSName)),
                          ASN1_STRING_length(base->d.dNSName));
    if (inSubtree(fqdn, text)) return true;
  }
  return false;
}

/// The name constraints of the authorities on `chain` applied to `fqdn` itself, from the top of
/// the chain down, each authority's permitted subtrees before its excluded ones: the verifier
/// applies them to the certificate's names only, and a wildcard name may stand for a host that
/// an authority excludes.
int checkNameConstraints(STACK_OF(X509) * chain, std::string_view fqdn) {
  for (int i = sk_X509_num(chain) - 1; i >= 1; --i) {
    auto* constraints = static_cast<NAME_CONSTRAINTS*>(
        X509_get_ext_d2i(sk_X509_value(chain, i), NID_name_constraints, nullptr, nullptr));
    if (constraints == nullptr) continue;
    bool any = false;
    int error = X509_V_OK;
    if (!inDNSSubtrees(fqdn, constraints->permittedSubtrees, &any) && any) {
      error = X509_V_ERR_PERMITTED_VIOLATION;
    } else if (inDNSSubtrees(fqdn, constraints->excludedSubtrees, &any)) {
      error = X509_V_ERR_EXCLUDED_VIOLATION;
    }
    NAME_CONSTRAINTS_free(constraints);
    if (error != X509_V_OK) return error;
  }
  return X509_V_OK;
}

/// True when `cert` lists no extended key usages, or lists server authentication or any usage.
bool allowsServerAuth(X509* cert) {
  if ((X509_get_extension_flags(cert) & EXFLAG_XKUSAGE) == 0) return true;
  return (X509_get_extended_key_usage(cert) & (XKU_SSL_SERVER | XKU_ANYEKU)) != 0;
}

/// Chain building and the checks of the chain found, as the verifier's error code. The
/// certificate's own checks have passed already and the host name is not asked for again; a
/// `wildcardMatch` (the FQDN a wildcard name stood for) must satisfy the chain's name
/// constraints itself.
int verifyChain(X509_STORE* store, X509* cert, std::optional<std::string_view> wildcardMatch) {
  std::unique_ptr<X509_STORE_CTX, StoreContextFree> context(X509_STORE_CTX_new());
  if (context == nullptr || X509_STORE_CTX_init(context.get(), store, cert, nullptr) != 1) {
    return X509_V_ERR_OUT_OF_MEM;
  }
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
  // Every trusted certificate is an anchor, self-signed or not: an operator may trust an
  // intermediate authority, or the server certificate itself, without its issuers. No purpose is
  // set: OpenSSL's SSL-server purpose also judges the leaf's key usage and Netscape type, which
  // play no part here; the extended key usages are checked below instead.
  X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_POLICY_CHECK);
  // The initial policy set is anyPolicy. With an empty set a chain that requires an explicit
  // policy fails even when it asserts one.
  ASN1_OBJECT* anyPolicy = OBJ_dup(OBJ_nid2obj(NID_any_policy));
  if (anyPolicy == nullptr || X509_VERIFY_PARAM_add0_policy(param, anyPolicy) != 1) {
    ASN1_OBJECT_free(anyPolicy);
    return X509_V_ERR_OUT_OF_MEM;
  }
  bool verified = X509_verify_cert(context.get()) == 1;
  int error = verified ? X509_V_OK : X509_STORE_CTX_get_error(context.get());
  if (!verified && error == X509_V_OK) error = X509_V_ERR_UNSPECIFIED;
  if (isAuthorityError(error)) return error;
  // The usages are judged before any later failure of the chain, as OpenSSL judges a purpose
  // right after it has built the chain.
  STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context.get());
  for (int i = 0; i < sk_X509_num(chain); ++i) {
    if (!allowsServerAuth(sk_X509_value(chain, i))) return X509_V_ERR_INVALID_PURPOSE;
  }
  if (error == X509_V_OK && wildcardMatch) error = checkNameConstraints(chain, *wildcardMatch);
  return error;
}

CertificateCheck failed(int error) {
  return {CertificateVerdict::kFailed, {}, X509_verify_cert_error_string(error)};
}

/// Whether one of `dnsNames` is `fqdn` itself, without regard to ASCII case.
bool namedExactly(const std::vector<std::string>& dnsNames, std::string_view fqdn) {
  return std::any_of(dnsNames.begin(), dnsNames.end(), [fqdn](const std::string& name) {
    return name.size() == fqdn.size() &&
           OPENSSL_strncasecmp(name.data(), fqdn.data(), fqdn.size()) == 0;
  });
}

/// Whether every byte of `text` is ASCII.
bool isASCII(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

CertificateCheck verify(X509* cert, std::string_view fqdn, TrustStore& trust) {
  if (int error = checkItself(cert); error != X509_V_OK) return failed(error);
  // The fallback and the name constraints compare bytes, case-folded as ASCII only; a name with
  // other letters may stand, once mapped to its ASCII form, for a host they exclude ("ſ" folds
  // to "s"), so such a name is judged by OpenSSL's matching alone.
  const bool ascii = isASCII(fqdn);
  std::optional<std::string_view> wildcardMatch;
  if (namesHost(cert, fqdn)) {
    // An IP address is matched exactly; a host name may have matched through a wildcard.
    unsigned char address[16];
    std::string host(fqdn);
    bool isAddress = inet_pton(AF_INET, host.c_str(), address) == 1 ||
                     inet_pton(AF_INET6, host.c_str(), address) == 1;
    if (ascii && !isAddress && !namedExactly(dnsNamesOf(cert), fqdn)) wildcardMatch = fqdn;
  } else {
    std::vector<std::string> names = dnsNamesOf(cert);
    if (!ascii || !isValidWildcard(names, fqdn)) {
      return {CertificateVerdict::kHostNameMismatch, std::move(names), {}};
    }
    wildcardMatch = fqdn;
  }
  int error = verifyChain(trust.store(), cert, wildcardMatch);
  if (isAuthorityError(error) && trust.addBundle()) {
    error = verifyChain(trust.store(), cert, wildcardMatch);
  }
  if (error == X509_V_OK) return {};
  if (isAuthorityError(error)) return {CertificateVerdict::kUnknownAuthority, {}, {}};
  return failed(error);
}

// The checks, in order: the certificate itself (unhandled critical extensions, validity period);
// the host name (DNS names without regard to case, "*" only as a whole leftmost label matching one
// label, never the common name; IP addresses when `fqdn` is one); a chain to a trusted certificate
// built from the trusted certificates alone, each of which is an anchor whether self-signed or not
// (so a certificate that is itself trusted passes); on every certificate of the chain that lists
// extended key usages, serverAuth or anyExtendedKeyUsage among them (key usage and Netscape type of
// the leaf play no part); and the certificate-policy rules with anyPolicy as the initial policy
// set. When the host name fails, a DNS name "*.B" with B not empty still stands in for it if `fqdn`
// is B or ends with "." and B, byte for byte; the chain and usage checks are made all the same.
// When `fqdn` matched through a wildcard (or that fallback), `fqdn` itself must also lie in the
// permitted and outside the excluded DNS subtrees of every authority on the chain, or the check
// fails as the verifier's own name-constraint checks fail.
CertificateCheck checkDecoded(std::string_view answer, std::string_view fqdn, TrustStore& trust) {
  std::optional<std::string> pemText = decodeBase64(answer);
  if (!pemText) return {CertificateVerdict::kBadBase64, {}, {}};
  std::optional<std::string> der = firstPEMBlock(*pemText);
  if (!der) return {CertificateVerdict::kNoPEMBlock, {}, {}};
  X509Ptr cert = parseCertificate(*der);
  if (cert == nullptr) return {CertificateVerdict::kNotCertificate, {}, {}};
  return verify(cert.get(), fqdn, trust);
}

}  // namespace

CertificateCheck checkCertificate(std::string_view answer, std::string_view fqdn,
                                  TrustStore& trust) {
  initOpenSSL();
  CertificateCheck check = checkDecoded(answer, fqdn, trust);
  // Failed parses and lookups leave entries on the thread's error queue; none of them matters
  // once the verdict is made.
  ERR_clear_error();
  return check;
}
