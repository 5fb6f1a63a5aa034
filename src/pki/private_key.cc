// The per-form decoders (d2i_RSAPrivateKey, d2i_ECPrivateKey) are deprecated in OpenSSL 3 in
// favour of decoders that accept any form; only they parse exactly one form.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "pki/private_key.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <optional>
#include <string>

#include "pki/base64.h"
#include "pki/pem.h"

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

bool isPkcs1Rsa(std::string_view der) {
  RSA* rsa = decodeWhole<RSA>(der, d2i_RSAPrivateKey, RSA_free);
  RSA_free(rsa);
  return rsa != nullptr;
}

bool isSec1Ec(std::string_view der) {
  EC_KEY* key = decodeWhole<EC_KEY>(der, d2i_ECPrivateKey, EC_KEY_free);
  if (key == nullptr) return false;
  const EC_GROUP* group = EC_KEY_get0_group(key);
  // A curve spelt out parameter by parameter is refused even when it equals a named one.
  bool accepted = (EC_GROUP_get_asn1_flag(group) & OPENSSL_EC_NAMED_CURVE) != 0 &&
                  isAcceptedCurve(EC_GROUP_get_curve_name(group));
  EC_KEY_free(key);
  return accepted;
}

bool hasAcceptedNamedCurve(EVP_PKEY* key) {
  char name[64];
  char encoding[32];
  if (EVP_PKEY_get_group_name(key, name, sizeof(name), nullptr) != 1) return false;
  if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_EC_ENCODING, encoding, sizeof(encoding),
                                     nullptr) != 1) {
    return false;
  }
  return std::string_view(encoding) == OSSL_PKEY_EC_ENCODING_GROUP &&
         isAcceptedCurve(OBJ_sn2nid(name));
}

bool isPkcs8(std::string_view der) {
  PKCS8_PRIV_KEY_INFO* info =
      decodeWhole<PKCS8_PRIV_KEY_INFO>(der, d2i_PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free);
  if (info == nullptr) return false;
  EVP_PKEY* key = EVP_PKCS82PKEY(info);
  PKCS8_PRIV_KEY_INFO_free(info);
  if (key == nullptr) return false;
  bool accepted = EVP_PKEY_is_a(key, "RSA") || EVP_PKEY_is_a(key, "ED25519") ||
                  EVP_PKEY_is_a(key, "X25519") ||
                  (EVP_PKEY_is_a(key, "EC") && hasAcceptedNamedCurve(key));
  EVP_PKEY_free(key);
  return accepted;
}

KeyCheck checkDecoded(std::string_view answer) {
  std::optional<std::string> pemText = decodeBase64(answer);
  if (!pemText) return KeyCheck::kBadBase64;
  std::optional<std::string> der = firstPemBlock(*pemText);
  if (!der) return KeyCheck::kNoPemBlock;
  if (isPkcs1Rsa(*der) || isPkcs8(*der) || isSec1Ec(*der)) return KeyCheck::kAccepted;
  return KeyCheck::kNotPrivateKey;
}

}  // namespace

KeyCheck checkPrivateKey(std::string_view answer) {
  KeyCheck check = checkDecoded(answer);
  // The forms that did not parse leave entries on the thread's error queue.
  ERR_clear_error();
  return check;
}
