// Certificates, keys and a trust store made at test time, so that nothing committed expires.
// For tests only; like the rest of pki it keeps OpenSSL out of its interface.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// A certificate and the private key it was made for, both as PEM text.
struct TestCertificate {
  std::string certificatePEM;
  std::string keyPEM;
};

/// Key types a test can ask for.
enum class TestKeyType {
  /// RSA with a 2048-bit modulus.
  kRSA,
  /// RSA with a 4096-bit modulus: its PEM text in base64 is one line of over 4,000 bytes.
  kRSA4096,
  kP224,
  kP256,
  /// A P-256 key whose curve is written out parameter by parameter instead of by name.
  kP256Explicit,
  kP384,
  kP521,
  kSecp256k1,
  kEd25519,
  kX25519,
  kEd448,
  kDsa,
};

/// What a test certificate holds. The key is a fresh key of `keyType`; the signature is made
/// with SHA-256 by the issuer's key (or the certificate's own when self-signed, which therefore
/// must be an RSA or an EC key).
struct TestCertificateRequest {
  std::string commonName = "test leaf";
  /// The type of the certificate's key.
  TestKeyType keyType = TestKeyType::kP256;
  /// DNS names of the subject alternative names, in order; none makes no extension.
  std::vector<std::string> dnsNames;
  /// IP addresses (IPv4 or IPv6 text) of the subject alternative names.
  std::vector<std::string> ipAddresses;
  /// Validity period, in seconds from now.
  long validFrom = -3600;
  long validUntil = 30L * 24 * 3600;
  /// A certificate authority: critical basicConstraints CA:TRUE and keyCertSign usage.
  bool authority = false;
  /// The key usage extension as an OpenSSL configuration value ("critical,cRLSign"); when empty,
  /// "critical,keyCertSign,cRLSign" for an authority and "critical,digitalSignature" otherwise.
  std::string keyUsage;
  /// Extended key usages in OpenSSL's short names ("serverAuth", "clientAuth"); none makes no
  /// extension.
  std::vector<std::string> extendedKeyUsages;
  /// Certificate policies by their dotted OIDs ("1.2.3.4"), without qualifiers; none makes no
  /// extension.
  std::vector<std::string> policies;
  /// Further extensions as OpenSSL configuration pairs, e.g. {"policyConstraints",
  /// "requireExplicitPolicy:0"} or {"1.3.6.1.4.1.55555.1", "critical,DER:05:00"}.
  std::vector<std::pair<std::string, std::string>> extensions;
};

/// Makes a certificate from `request`, issued and signed by `issuer`, or self-signed when
/// `issuer` is null. Aborts the test program when OpenSSL fails.
TestCertificate makeTestCertificate(const TestCertificateRequest& request,
                                    const TestCertificate* issuer);

/// The PEM forms a key can be written in.
enum class TestKeyForm {
  /// PKCS #1 for RSA, SEC 1 for EC, OpenSSL's own form for DSA.
  kTraditional,
  /// Unencrypted PKCS #8.
  kPKCS8,
  /// PKCS #8 encrypted with AES-128 under a password.
  kEncryptedPKCS8,
  /// The traditional form encrypted the old way, with "Proc-Type" and "DEK-Info" header lines.
  kEncryptedTraditional,
};

/// A fresh key of `type` as PEM in `form`; one key per type is made per process and reused.
/// Aborts when the type has no such form.
std::string makeTestKeyPEM(TestKeyType type, TestKeyForm form);

/// The trust store of a test process. The hashed directory holds `directoryRoot`,
/// `clientOnlyRoot`, `trustedServer`, `trustedLeaf` and `constrainedIntermediate`; the bundle file
/// holds `bundleRoot` and `trustedIntermediate`.
struct TestTrust {
  TestCertificate directoryRoot;
  TestCertificate bundleRoot;
  /// A root whose extended key usages allow client authentication only.
  TestCertificate clientOnlyRoot;
  /// A self-signed server certificate for "trusted.example.com", trusted as it stands.
  TestCertificate trustedServer;
  /// Issued by `directoryRoot` and trusted nowhere.
  TestCertificate intermediate;
  /// An intermediate authority trusted without the root that issued it, which is trusted nowhere.
  TestCertificate trustedIntermediate;
  /// A server certificate for "trusted-leaf.example.com", trusted as it stands but not its issuer
  /// (a root trusted nowhere).
  TestCertificate trustedLeaf;
  /// An intermediate authority trusted without its root, whose name constraints permit the DNS
  /// subtree `kPermittedSubtree` and exclude `kExcludedSubtree` within it.
  TestCertificate constrainedIntermediate;
};

/// The host name of `TestTrust::trustedServer`.
inline constexpr std::string_view kTrustedServerName = "trusted.example.com";

/// The host name of `TestTrust::trustedLeaf`.
inline constexpr std::string_view kTrustedLeafName = "trusted-leaf.example.com";

/// The DNS subtree `TestTrust::constrainedIntermediate` permits.
inline constexpr std::string_view kPermittedSubtree = "example.com";

/// The DNS subtree `TestTrust::constrainedIntermediate` excludes.
inline constexpr std::string_view kExcludedSubtree = "secret.example.com";

/// Makes the trust store once per process, in a temporary directory removed at exit, and points
/// SSL_CERT_DIR and SSL_CERT_FILE at it. Call it before the first verification of the process.
const TestTrust& testTrust();
