// The per-form decoders (d2i_RSAPrivateKey, d2i_ECPrivateKey) are deprecated in OpenSSL 3 in
// favour of decoders that accept any form; only they parse exactly one form.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "pki/private_key.h"

#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <optional>
#include <string>

#include "pki/base64.h"
#include "pki/openssl_init.h"
#include "pki/pem.h"
#include "posix/wipe.h"

namespace {

/// Runs a d2i decoder over the whole of `der`; the result is null unless every byte was used.
template <typename T, typename Decode>
T* decodeWhole(std::string_view der, Decode decode, void (*release)(T*)) {
  const auto* start = reinterpret_cast<const unsigned char*>(der.data());
  const unsigned char* next = start;
  T* value = decode(nullptr, &next, static_cast<long>(der.size()));
  if (value != nullptr && next != start + der.size()) {
    release(value);
    return nullptr;
  }
  return value;
}

bool isAcceptedCurve(int nid) {
  return nid == NID_secp224r1 || nid == NID_X9_62_prime256v1 || nid == NID_secp384r1 ||
         nid == NID_secp521r1;
}

bool isPKCS1RSA(std::string_view der) {
  RSA* rsa = decodeWhole<RSA>(der, d2i_RSAPrivateKey, RSA_free);
  RSA_free(rsa);
  return rsa != nullptr;
}

bool isSEC1EC(std::string_view der) {
  EC_KEY* key = decodeWhole<EC_KEY>(der, d2i_ECPrivateKey, EC_KEY_free);
  if (key == nullptr) return false;
  const EC_GROUP* group = EC_KEY_get0_group(key);
  // A curve spelt out parameter by parameter is refused even when it equals a named one.
  bool accepted = (EC_GROUP_get_asn1_flag(group) & OPENSSL_EC_NAMED_CURVE) != 0 &&
                  isAcceptedCurve(EC_GROUP_get_curve_name(group));
  EC_KEY_free(key);
  return accepted;
}

/// The curve named by an EC algorithm's parameters, or NID_undef when they name none (absent,
/// or a curve spelt out parameter by parameter).
int namedCurve(const X509_ALGOR* algorithm) {
  int type = 0;
  const void* value = nullptr;
  X509_ALGOR_get0(nullptr, &type, &value, algorithm);
  if (type != V_ASN1_OBJECT) return NID_undef;
  return OBJ_obj2nid(static_cast<const ASN1_OBJECT*>(value));
}

/// True when the algorithm identifier carries no parameters, as Ed25519 and X25519 require.
bool hasNoParameters(const X509_ALGOR* algorithm) {
  int type = 0;
  X509_ALGOR_get0(nullptr, &type, nullptr, algorithm);
  return type == V_ASN1_UNDEF;
}

/// The SEC 1 key inside a PKCS #8 wrapper, on `curve`. Its own parameters, when present, must
/// name the same curve.
bool isECKeyOn(int curve, std::string_view der) {
  if (!isAcceptedCurve(curve)) return false;
  EC_KEY* key = EC_KEY_new_by_curve_name(curve);
  if (key == nullptr) return false;
  const auto* start = reinterpret_cast<const unsigned char*>(der.data());
  const unsigned char* next = start;
  bool parsed = d2i_ECPrivateKey(&key, &next, static_cast<long>(der.size())) != nullptr &&
                next == start + der.size();
  bool accepted = parsed && EC_GROUP_get_curve_name(EC_KEY_get0_group(key)) == curve;
  EC_KEY_free(key);
  return accepted;
}

/// An Ed25519 or X25519 private key: an octet string of exactly 32 bytes.
bool isCurve25519Key(std::string_view der) {
  ASN1_OCTET_STRING* octets =
      decodeWhole<ASN1_OCTET_STRING>(der, d2i_ASN1_OCTET_STRING, ASN1_OCTET_STRING_free);
  bool accepted = octets != nullptr && ASN1_STRING_length(octets) == 32;
  ASN1_STRING_clear_free(octets);
  return accepted;
}

// The inner key is parsed with the per-form decoders rather than EVP_PKCS82PKEY: the generic
// decoder machinery costs several million instructions per call, most of a run's CPU time.
bool isPKCS8(std::string_view der) {
  PKCS8_PRIV_KEY_INFO* info =
      decodeWhole<PKCS8_PRIV_KEY_INFO>(der, d2i_PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free);
  if (info == nullptr) return false;
  const ASN1_OBJECT* type = nullptr;
  const unsigned char* inner = nullptr;
  int innerLength = 0;
  const X509_ALGOR* algorithm = nullptr;
  bool accepted = false;
  if (PKCS8_pkey_get0(&type, &inner, &innerLength, &algorithm, info) == 1) {
    std::string_view innerDER(reinterpret_cast<const char*>(inner), innerLength);
    switch (OBJ_obj2nid(type)) {
      case NID_rsaEncryption:
        accepted = isPKCS1RSA(innerDER);
        break;
      case NID_X9_62_id_ecPublicKey:
        accepted = isECKeyOn(namedCurve(algorithm), innerDER);
        break;
      case NID_ED25519:
      case NID_X25519:
        accepted = hasNoParameters(algorithm) && isCurve25519Key(innerDER);
        break;
      default:
        break;
    }
  }
  PKCS8_PRIV_KEY_INFO_free(info);
  return accepted;
}

// The key's PEM text and its DER bytes are the key itself: they are wiped before their memory is
// given back. OpenSSL's own key structures clear theirs when freed.
KeyCheck checkDecoded(std::string_view answer) {
  std::optional<std::string> pemText = decodeBase64(answer);
  if (!pemText) return KeyCheck::kBadBase64;
  std::optional<std::string> der = firstPEMBlock(*pemText);
  posix::wipe(*pemText);
  if (!der) return KeyCheck::kNoPEMBlock;
  KeyCheck check = isPKCS1RSA(*der) || isPKCS8(*der) || isSEC1EC(*der) ? KeyCheck::kAccepted
                                                                       : KeyCheck::kNotPrivateKey;
  posix::wipe(*der);
  return check;
}

}  // namespace

// Three DER forms are taken: PKCS #1 RSA; PKCS #8 holding RSA, EC on a named P-224, P-256, P-384
// or P-521 curve, Ed25519 or X25519; SEC 1 EC on one of the same named curves. Anything else
// (other key types and curves, encrypted keys, certificates) is kNotPrivateKey.
KeyCheck checkPrivateKey(std::string_view answer) {
  initOpenSSL();
  KeyCheck check = checkDecoded(answer);
  // The forms that did not parse leave entries on the thread's error queue.
  ERR_clear_error();
  return check;
}
