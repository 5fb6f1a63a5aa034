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
/// as a whole, an unencrypted private key of a kind the controller takes; never compares it with
/// a certificate.
KeyCheck checkPrivateKey(std::string_view answer);
