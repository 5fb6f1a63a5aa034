/*
 * Feeds checkPrivateKey keys and certificates made by the test PKI helpers, each PEM text
 * base64-encoded as a pasted answer is, and checks the result. It covers the accepted key types in
 * each form; refused types, curves and encrypted forms; DER one byte too long or too short; and a
 * failure at each decoding layer.
 */
#include "pki/private_key.h"

#include <gtest/gtest.h>

#include "pki/base64.h"
#include "pki/pem.h"
#include "pki/testing/test_pki.h"

namespace {

// checkPrivateKey decodes base64 before it looks for a PEM block, so every PEM text given to it
// goes through this first.
std::string answerFor(const std::string& pem) { return encodeBase64(pem); }

// Wraps arbitrary DER in one block under any label, so a test can change the exact bytes that
// reach the key parsers.
std::string pemOf(std::string_view label, std::string_view der) {
  return "-----BEGIN " + std::string(label) + "-----\n" + encodeBase64(der) + "\n-----END " +
         std::string(label) + "-----\n";
}

TEST(CheckPrivateKey, AcceptsTheThreeFormsOfTheAcceptedKeys) {
  struct Case {
    const char* name;
    TestKeyType type;
    TestKeyForm form;
  };
  const Case cases[] = {
      {"RSA PKCS #1", TestKeyType::kRSA, TestKeyForm::kTraditional},
      {"RSA PKCS #8", TestKeyType::kRSA, TestKeyForm::kPKCS8},
      {"P-224 SEC 1", TestKeyType::kP224, TestKeyForm::kTraditional},
      {"P-224 PKCS #8", TestKeyType::kP224, TestKeyForm::kPKCS8},
      {"P-256 SEC 1", TestKeyType::kP256, TestKeyForm::kTraditional},
      {"P-256 PKCS #8", TestKeyType::kP256, TestKeyForm::kPKCS8},
      {"P-384 SEC 1", TestKeyType::kP384, TestKeyForm::kTraditional},
      {"P-384 PKCS #8", TestKeyType::kP384, TestKeyForm::kPKCS8},
      {"P-521 SEC 1", TestKeyType::kP521, TestKeyForm::kTraditional},
      {"P-521 PKCS #8", TestKeyType::kP521, TestKeyForm::kPKCS8},
      {"Ed25519 PKCS #8", TestKeyType::kEd25519, TestKeyForm::kPKCS8},
      {"X25519 PKCS #8", TestKeyType::kX25519, TestKeyForm::kPKCS8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkPrivateKey(answerFor(makeTestKeyPEM(c.type, c.form))), KeyCheck::kAccepted)
        << c.name;
  }
}

TEST(CheckPrivateKey, RefusesOtherKeysEncryptedKeysAndCertificates) {
  struct Case {
    const char* name;
    TestKeyType type;
    TestKeyForm form;
  };
  const Case cases[] = {
      {"Ed448", TestKeyType::kEd448, TestKeyForm::kPKCS8},
      {"DSA traditional", TestKeyType::kDsa, TestKeyForm::kTraditional},
      {"DSA PKCS #8", TestKeyType::kDsa, TestKeyForm::kPKCS8},
      {"secp256k1 SEC 1", TestKeyType::kSecp256k1, TestKeyForm::kTraditional},
      {"secp256k1 PKCS #8", TestKeyType::kSecp256k1, TestKeyForm::kPKCS8},
      {"explicit P-256 SEC 1", TestKeyType::kP256Explicit, TestKeyForm::kTraditional},
      {"explicit P-256 PKCS #8", TestKeyType::kP256Explicit, TestKeyForm::kPKCS8},
      {"encrypted RSA PKCS #8", TestKeyType::kRSA, TestKeyForm::kEncryptedPKCS8},
      {"encrypted P-256 PKCS #8", TestKeyType::kP256, TestKeyForm::kEncryptedPKCS8},
      {"encrypted Ed25519 PKCS #8", TestKeyType::kEd25519, TestKeyForm::kEncryptedPKCS8},
      // Also shows that a block with header lines reaches the key parsers.
      {"encrypted RSA PKCS #1", TestKeyType::kRSA, TestKeyForm::kEncryptedTraditional},
      {"encrypted P-256 SEC 1", TestKeyType::kP256, TestKeyForm::kEncryptedTraditional},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkPrivateKey(answerFor(makeTestKeyPEM(c.type, c.form))), KeyCheck::kNotPrivateKey)
        << c.name;
  }
  // A certificate is a well-formed PEM block, so it gets past the first two layers and is refused
  // as kNotPrivateKey rather than kNoPEMBlock.
  TestCertificateRequest request;
  request.dnsNames = {"ctl.example.com"};
  EXPECT_EQ(checkPrivateKey(answerFor(makeTestCertificate(request, nullptr).certificatePEM)),
            KeyCheck::kNotPrivateKey);
}

TEST(CheckPrivateKey, RefusesKeysThatDoNotFillTheBlock) {
  for (TestKeyForm form : {TestKeyForm::kTraditional, TestKeyForm::kPKCS8}) {
    for (TestKeyType type : {TestKeyType::kRSA, TestKeyType::kP256}) {
      // The DER of a real key in the given form. Appending a zero byte leaves a byte the decoder
      // does not use, and dropping the last byte leaves the key incomplete, so both are refused.
      std::string der = *firstPEMBlock(makeTestKeyPEM(type, form));
      EXPECT_EQ(checkPrivateKey(answerFor(pemOf("PRIVATE KEY", der + '\0'))),
                KeyCheck::kNotPrivateKey);
      EXPECT_EQ(checkPrivateKey(answerFor(pemOf("PRIVATE KEY", der.substr(0, der.size() - 1)))),
                KeyCheck::kNotPrivateKey);
      // The label is not looked at: the same content under any label is accepted.
      EXPECT_EQ(checkPrivateKey(answerFor(pemOf("WHATEVER", der))), KeyCheck::kAccepted);
    }
  }
}

TEST(CheckPrivateKey, ReportsTheLayerThatFailed) {
  EXPECT_EQ(checkPrivateKey("not base64"), KeyCheck::kBadBase64);
  // Raw PEM text, with its dashes, spaces and line feeds, is not strict base64, so an unencoded
  // key fails at the first layer.
  EXPECT_EQ(checkPrivateKey(makeTestKeyPEM(TestKeyType::kP256, TestKeyForm::kPKCS8)),
            KeyCheck::kBadBase64);
  // An empty answer decodes to empty text: it passes the base64 layer and then holds no block.
  EXPECT_EQ(checkPrivateKey(""), KeyCheck::kNoPEMBlock);
  EXPECT_EQ(checkPrivateKey(encodeBase64("no block here")), KeyCheck::kNoPEMBlock);
  // An empty block is well-formed, so zero bytes reach the key parsers, and none of them accepts
  // that.
  EXPECT_EQ(checkPrivateKey(answerFor(pemOf("PRIVATE KEY", ""))), KeyCheck::kNotPrivateKey);
}

}  // namespace
