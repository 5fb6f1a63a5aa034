// Checking a pasted private key.
#pragma once

#include <string_view>

/// How a pasted private key fared; each value but kAccepted stands for one refusal message.
enum class KeyCheck {
  kAccepted,
  /// The answer is not strict base64.
  kBadBase64,
  /// The decoded bytes hold no well-formed PEM block.
  kNoPEMBlock,
  /// The block's content is none of the accepted key forms.
  kNotPrivateKey,
};

/// Decodes `answer` (base64 of a PEM text) and accepts the first PEM block's content when it is,
/// as a whole, an unencrypted private key in one of three DER forms: PKCS #1 RSA; PKCS #8 holding
/// RSA, EC on a named P-224, P-256, P-384 or P-521 curve, Ed25519 or X25519; SEC 1 EC on one of
/// the same named curves. Anything else (other key types and curves, encrypted keys,
/// certificates) is kNotPrivateKey. The key is not compared with any certificate.
KeyCheck checkPrivateKey(std::string_view answer);
