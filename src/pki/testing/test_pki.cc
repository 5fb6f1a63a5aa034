/*
 * Builds the keys, certificates and trust store the pki tests run against, aborting the test
 * program on any OpenSSL failure after printing the error queue. makeTestKeyPEM reuses one cached
 * key per TestKeyType and writes it in the requested PEM form. makeTestCertificate generates a
 * fresh key for each certificate and signs it with that key or with an issuer's key read back from
 * the issuer's PEM. testTrust builds a set of roots, intermediates and leaves once, on first call.
 * It writes them to a hashed directory and a bundle file, and points OpenSSL's default trust
 * locations at these through the environment.
 */
#include "pki/testing/test_pki.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

// Every helper failure ends here: the failing step's name and OpenSSL's queued errors go to
// stderr, then abort stops the whole test program, not just one test.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "test PKI: %s failed\n", what);
  ERR_print_errors_fp(stderr);
  std::abort();
}

template <typename T>
T* check(T* value, const char* what) {
  if (value == nullptr) fail(what);
  return value;
}

// The OpenSSL calls checked here return 1 on success and 0 or a negative number on failure, so any
// result up to 0 aborts. Callers with a pointer result pass a comparison instead, since false
// converts to 0.
void check(int result, const char* what) {
  if (result <= 0) fail(what);
}

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// The pointer is into the BIO's own buffer and the data has no terminating null, so the size
// bounds the copy. The string must be made before the BIO is freed.
std::string bioText(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  return std::string(data, size);
}

// The BIO reads the string's bytes in place, so the string must outlive it. In readKey and
// readCertificate the temporary BIO is freed at the end of the full expression, while the caller's
// string is still alive.
BioPtr readBio(const std::string& text) {
  return BioPtr(check(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), "BIO"));
}

KeyPtr readKey(const std::string& pem) {
  return KeyPtr(check(PEM_read_bio_PrivateKey(readBio(pem).get(), nullptr, nullptr, nullptr),
                      "reading a key"));
}

X509Ptr readCertificate(const std::string& pem) {
  return X509Ptr(
      check(PEM_read_bio_X509(readBio(pem).get(), nullptr, nullptr, nullptr), "reading a cert"));
}

// Writes the key unencrypted, in PKCS #8 form; each TestCertificate carries its key as this text.
std::string keyPEM(EVP_PKEY* key) {
  BioPtr bio(check(BIO_new(BIO_s_mem()), "BIO"));
  check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr),
        "writing a key");
  return bioText(bio.get());
}

void addExtension(X509* cert, X509V3_CTX* context, const std::string& name,
                  const std::string& value) {
  // The extension is built from OpenSSL's configuration-string syntax, such as "critical,CA:TRUE".
  // X509_add_ext stores its own copy, so this one is freed after adding.
  X509_EXTENSION* extension =
      check(X509V3_EXT_nconf(nullptr, context, name.c_str(), value.c_str()), name.c_str());
  check(X509_add_ext(cert, extension, -1), "adding an extension");
  X509_EXTENSION_free(extension);
}

void addAltNames(X509* cert, const TestCertificateRequest& request) {
  // With no names at all, no subjectAltName extension is added, rather than an empty one.
  if (request.dnsNames.empty() && request.ipAddresses.empty()) return;
  GENERAL_NAMES* names = check(GENERAL_NAMES_new(), "GENERAL_NAMES");
  for (const std::string& dns : request.dnsNames) {
    ASN1_IA5STRING* text = check(ASN1_IA5STRING_new(), "IA5STRING");
    check(ASN1_STRING_set(text, dns.data(), static_cast<int>(dns.size())), "IA5STRING");
    GENERAL_NAME* name = check(GENERAL_NAME_new(), "GENERAL_NAME");
    // The name takes ownership of the string, and the stack takes ownership of the name, so
    // freeing names at the end releases them all.
    GENERAL_NAME_set0_value(name, GEN_DNS, text);
    sk_GENERAL_NAME_push(names, name);
  }
  for (const std::string& ip : request.ipAddresses) {
    GENERAL_NAME* name = check(GENERAL_NAME_new(), "GENERAL_NAME");
    // Text that does not parse as an IP address gives null, which aborts.
    GENERAL_NAME_set0_value(name, GEN_IPADD, check(a2i_IPADDRESS(ip.c_str()), "IP address"));
    sk_GENERAL_NAME_push(names, name);
  }
  // The names are encoded into the certificate's own extension, so the stack remains the caller's
  // to free.
  check(X509_add1_ext_i2d(cert, NID_subject_alt_name, names, 0, X509V3_ADD_DEFAULT), "SAN");
  GENERAL_NAMES_free(names);
}

// A failed generation returns a null key, which callers turn into an abort through check.
KeyPtr generate(TestKeyType type) {
  switch (type) {
    case TestKeyType::kRSA:
      return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048}));
    case TestKeyType::kRSA4096:
      return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{4096}));
    case TestKeyType::kP224:
      return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-224"));
    case TestKeyType::kP256:
      return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    // The same P-256 key, switched so that serializing it spells out the curve parameters instead
    // of naming the curve; the key checker refuses that form.
    case TestKeyType::kP256Explicit: {
      KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
      check(EVP_PKEY_set_utf8_string_param(key.get(), OSSL_PKEY_PARAM_EC_ENCODING,
                                           OSSL_PKEY_EC_ENCODING_EXPLICIT),
            "explicit curve");
      return key;
    }
    case TestKeyType::kP384:
      return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-384"));
    case TestKeyType::kP521:
      return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-521"));
    case TestKeyType::kSecp256k1:
      return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "secp256k1"));
    case TestKeyType::kEd25519:
      return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    case TestKeyType::kX25519:
      return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"));
    case TestKeyType::kEd448:
      return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED448"));
    case TestKeyType::kDsa: {
      // Small parameters: 2048-bit DSA parameter generation takes seconds.
      std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> paramContext(
          check(EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr), "DSA"), EVP_PKEY_CTX_free);
      EVP_PKEY* params = nullptr;
      check(EVP_PKEY_paramgen_init(paramContext.get()), "DSA parameters");
      check(EVP_PKEY_CTX_set_dsa_paramgen_bits(paramContext.get(), 1024), "DSA parameters");
      check(EVP_PKEY_CTX_set_dsa_paramgen_q_bits(paramContext.get(), 160), "DSA parameters");
      check(EVP_PKEY_paramgen(paramContext.get(), &params), "DSA parameters");
      // The parameters only seed the key context below; this owner frees them when the case
      // returns.
      KeyPtr paramKey(params);
      std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> keyContext(
          check(EVP_PKEY_CTX_new(paramKey.get(), nullptr), "DSA"), EVP_PKEY_CTX_free);
      EVP_PKEY* key = nullptr;
      check(EVP_PKEY_keygen_init(keyContext.get()), "DSA key");
      check(EVP_PKEY_keygen(keyContext.get(), &key), "DSA key");
      return KeyPtr(key);
    }
  }
  // Reached only for a value outside the listed enumerators; fail never returns, so no value is
  // needed after it.
  fail("unknown key type");
}

EVP_PKEY* keyOf(TestKeyType type) {
  // One key per type for the whole program, generated on first use, so every form requested for a
  // type writes the same key.
  static std::map<TestKeyType, KeyPtr> keys;
  KeyPtr& key = keys[type];
  if (key == nullptr) key = KeyPtr(check(generate(type).release(), "key generation"));
  return key.get();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // flush returns the stream, which tests false if any write or the flush itself failed.
  if (!out.flush()) fail("writing a trust store file");
}

std::string hashedName(const TestCertificate& root) {
  X509Ptr cert = readCertificate(root.certificatePEM);
  int ok = 0;
  // The subject-name hash that OpenSSL uses for hashed directory lookups; the file is named as
  // eight hex digits followed by ".0", the form such a directory expects.
  unsigned long hash = X509_NAME_hash_ex(X509_get_subject_name(cert.get()), nullptr, nullptr, &ok);
  if (!ok) fail("subject hash");
  char name[16];
  std::snprintf(name, sizeof(name), "%08lx.0", hash);
  return name;
}

TestCertificate makeRoot(const char* commonName, std::vector<std::string> usages = {}) {
  TestCertificateRequest request;
  request.commonName = commonName;
  request.authority = true;
  request.extendedKeyUsages = std::move(usages);
  // Roots are valid for one year: 365 × 24 × 3600 = 31,536,000 seconds, added to the current time
  // by X509_gmtime_adj.
  request.validUntil = 365L * 24 * 3600;
  return makeTestCertificate(request, nullptr);
}

/// The trust store's files, made in place and removed when the test program ends.
struct TrustFiles {
  TrustFiles() {
    // mkdtemp replaces the six X characters in place and creates the directory, so the pattern
    // must be a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "pki-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
    directory = pattern;
    trust.directoryRoot = makeRoot("Test Directory Root");
    trust.bundleRoot = makeRoot("Test Bundle Root");
    trust.clientOnlyRoot = makeRoot("Test Client Root", {"clientAuth"});
    TestCertificateRequest server;
    server.commonName = "Trusted Server";
    server.dnsNames = {std::string(kTrustedServerName)};
    server.extendedKeyUsages = {"serverAuth"};
    trust.trustedServer = makeTestCertificate(server, nullptr);
    TestCertificateRequest intermediate;
    intermediate.commonName = "Test Intermediate";
    intermediate.authority = true;
    // Signed by the directory root, which is written to the hashed directory below, so this
    // intermediate chains to a trusted root without being stored itself.
    trust.intermediate = makeTestCertificate(intermediate, &trust.directoryRoot);
    // Their root is made here and kept nowhere: only they are trusted.
    TestCertificate hiddenRoot = makeRoot("Test Hidden Root");
    // The intermediate request is reused, so authority stays set and only the name changes; the
    // constrained one below adds its extensions the same way.
    intermediate.commonName = "Test Trusted Intermediate";
    trust.trustedIntermediate = makeTestCertificate(intermediate, &hiddenRoot);
    // The server request still carries serverAuth from above; only its name and DNS name change.
    server.commonName = "Trusted Leaf";
    server.dnsNames = {std::string(kTrustedLeafName)};
    trust.trustedLeaf = makeTestCertificate(server, &hiddenRoot);
    intermediate.commonName = "Test Constrained Intermediate";
    // Critical name constraints that permit one DNS subtree and exclude another.
    intermediate.extensions = {
        {"nameConstraints", "critical,permitted;DNS:" + std::string(kPermittedSubtree) +
                                ",excluded;DNS:" + std::string(kExcludedSubtree)}};
    trust.constrainedIntermediate = makeTestCertificate(intermediate, &hiddenRoot);

    // The hashed directory holds the roots, server, leaf and constrained intermediate listed here,
    // each found by its subject-hash file name. The bundle below holds the bundle root and the
    // trusted intermediate in one file.
    std::filesystem::path hashed = directory / "certs";
    std::filesystem::create_directory(hashed);
    for (const TestCertificate* cert :
         {&trust.directoryRoot, &trust.clientOnlyRoot, &trust.trustedServer, &trust.trustedLeaf,
          &trust.constrainedIntermediate}) {
      writeFile(hashed / hashedName(*cert), cert->certificatePEM);
    }
    std::filesystem::path bundle = directory / "bundle.pem";
    writeFile(bundle, trust.bundleRoot.certificatePEM + trust.trustedIntermediate.certificatePEM);
    // OpenSSL's default verify locations read these two variables, so verifying with default paths
    // in this process uses this store. The third argument overwrites any value already set.
    setenv("SSL_CERT_DIR", hashed.c_str(), 1);
    setenv("SSL_CERT_FILE", bundle.c_str(), 1);
  }
  // With the error_code overload, a failure to remove is ignored instead of thrown while the
  // program ends.
  ~TrustFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  // A copy would remove the same directory a second time.
  TrustFiles(const TrustFiles&) = delete;
  TrustFiles& operator=(const TrustFiles&) = delete;

  std::filesystem::path directory;
  TestTrust trust;
};

}  // namespace

TestCertificate makeTestCertificate(const TestCertificateRequest& request,
                                    const TestCertificate* issuer) {
  // Each certificate gets a freshly generated key, unlike the cached keys that makeTestKeyPEM
  // uses.
  KeyPtr key(check(generate(request.keyType).release(), "key generation"));
  X509Ptr cert(check(X509_new(), "X509"));
  check(X509_set_version(cert.get(), X509_VERSION_3), "version");
  uint64_t serial = 0;
  check(RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof(serial)), "serial");
  // The shift clears the top bit, so the serial is nonnegative and below 2^63, and its DER
  // encoding needs at most eight content bytes.
  check(ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), serial >> 1), "serial");
  // Both ends of the validity period are offsets in seconds from the current time.
  check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), request.validFrom) != nullptr, "validity");
  check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), request.validUntil) != nullptr, "validity");
  X509_NAME* subject = X509_get_subject_name(cert.get());
  check(X509_NAME_add_entry_by_txt(
            subject, "CN", MBSTRING_UTF8,
            reinterpret_cast<const unsigned char*>(request.commonName.c_str()), -1, -1, 0),
        "common name");
  // The public key must be set before the extensions, because subjectKeyIdentifier "hash" is
  // computed from it.
  check(X509_set_pubkey(cert.get(), key.get()), "public key");

  X509Ptr issuerCert;
  KeyPtr issuerKey;
  if (issuer != nullptr) {
    issuerCert = readCertificate(issuer->certificatePEM);
    issuerKey = readKey(issuer->keyPEM);
  }
  // Without an issuer, the certificate names itself as issuer and signs with its own key, so it is
  // self-signed.
  X509* signer = issuer != nullptr ? issuerCert.get() : cert.get();
  check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)), "issuer name");

  X509V3_CTX context;
  // The context gives the extension builders the issuer, for authorityKeyIdentifier, and the
  // subject, for subjectKeyIdentifier.
  X509V3_set_ctx(&context, signer, cert.get(), nullptr, nullptr, 0);
  addExtension(cert.get(), &context, "basicConstraints",
               request.authority ? "critical,CA:TRUE" : "CA:FALSE");
  std::string keyUsage = request.keyUsage;
  if (keyUsage.empty()) {
    keyUsage = request.authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature";
  }
  addExtension(cert.get(), &context, "keyUsage", keyUsage);
  addExtension(cert.get(), &context, "subjectKeyIdentifier", "hash");
  // keyid copies the issuer's subject key identifier, which every certificate made by this
  // function carries.
  if (issuer != nullptr) addExtension(cert.get(), &context, "authorityKeyIdentifier", "keyid");
  addAltNames(cert.get(), request);
  if (!request.extendedKeyUsages.empty()) {
    std::string usages;
    for (const std::string& usage : request.extendedKeyUsages) {
      // Joined with commas, so {"serverAuth", "clientAuth"} gives "serverAuth,clientAuth".
      usages += (usages.empty() ? "" : ",") + usage;
    }
    addExtension(cert.get(), &context, "extendedKeyUsage", usages);
  }
  if (!request.policies.empty()) {
    CERTIFICATEPOLICIES* policies = check(CERTIFICATEPOLICIES_new(), "policies");
    for (const std::string& oid : request.policies) {
      POLICYINFO* info = check(POLICYINFO_new(), "policy");
      // A new POLICYINFO already holds a policy object, which is freed before the given one
      // replaces it.
      ASN1_OBJECT_free(info->policyid);
      // The second argument, 1, accepts only the dotted numeric form of the OID, not a short or
      // long name.
      info->policyid = check(OBJ_txt2obj(oid.c_str(), 1), "policy OID");
      check(sk_POLICYINFO_push(policies, info), "policy");
    }
    check(X509_add1_ext_i2d(cert.get(), NID_certificate_policies, policies, 0, X509V3_ADD_DEFAULT),
          "policies");
    CERTIFICATEPOLICIES_free(policies);
  }
  // Free-form extensions are appended last, after the standard ones, in the order given.
  for (const auto& [name, value] : request.extensions) {
    addExtension(cert.get(), &context, name, value);
  }
  check(X509_sign(cert.get(), issuer != nullptr ? issuerKey.get() : key.get(), EVP_sha256()),
        "signing");

  BioPtr bio(check(BIO_new(BIO_s_mem()), "BIO"));
  check(PEM_write_bio_X509(bio.get(), cert.get()), "writing a cert");
  // The certificate's PEM and its subject's unencrypted private key, not the issuer's.
  return {bioText(bio.get()), keyPEM(key.get())};
}

std::string makeTestKeyPEM(TestKeyType type, TestKeyForm form) {
  EVP_PKEY* key = keyOf(type);
  BioPtr bio(check(BIO_new(BIO_s_mem()), "BIO"));
  static const char kPassword[] = "password";
  // The cast serves the traditional writer, whose password parameter is a non-const unsigned char
  // pointer. The length leaves out the terminating null: 9 − 1 = 8.
  auto* password = reinterpret_cast<unsigned char*>(const_cast<char*>(kPassword));
  int passwordLength = static_cast<int>(sizeof(kPassword) - 1);
  switch (form) {
    // Traditional form is PKCS #1 for RSA keys and SEC 1 for EC keys.
    case TestKeyForm::kTraditional:
      check(PEM_write_bio_PrivateKey_traditional(bio.get(), key, nullptr, nullptr, 0, nullptr,
                                                 nullptr),
            "writing a traditional key");
      break;
    case TestKeyForm::kPKCS8:
      check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr),
            "writing a PKCS #8 key");
      break;
    case TestKeyForm::kEncryptedPKCS8:
      // Both encrypted forms use AES-128-CBC under the same fixed password.
      check(PEM_write_bio_PKCS8PrivateKey(bio.get(), key, EVP_aes_128_cbc(), kPassword,
                                          passwordLength, nullptr, nullptr),
            "writing an encrypted PKCS #8 key");
      break;
    case TestKeyForm::kEncryptedTraditional:
      check(PEM_write_bio_PrivateKey_traditional(bio.get(), key, EVP_aes_128_cbc(), password,
                                                 passwordLength, nullptr, nullptr),
            "writing an encrypted traditional key");
      break;
  }
  return bioText(bio.get());
}

const TestTrust& testTrust() {
  // Built on the first call and kept until the program ends, when its destructor removes the
  // files.
  static TrustFiles files;
  return files.trust;
}
