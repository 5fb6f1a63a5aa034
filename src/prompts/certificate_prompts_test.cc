/*
 * Drives both certificate prompts through a scripted Dialogue and checks both the returned answer
 * and everything printed. Certificates and keys are made at run time. Chained certificates are
 * issued by the test trust's directory root, which the TrustStore finds through the environment
 * that testTrust sets; self-signed ones chain to no trusted root. Each scenario writes all its
 * answers as one input and builds the expected transcript: a prompt and its refusal for each wrong
 * answer, ending with the prompt that received the accepted one.
 */
#include "prompts/certificate_prompts.h"

#include <gtest/gtest.h>

#include "console/testing/dialogue_fixture.h"
#include "pki/base64.h"
#include "pki/testing/test_pki.h"

namespace {

constexpr std::string_view kFQDN = "ctl.example.com";
constexpr std::string_view kCertPrompt = "Certificate: ";
constexpr std::string_view kKeyPrompt = "Key: ";
constexpr std::string_view kBase64Line =
    "Invalid base64 input. Please provide a valid base64 encoded string.";
constexpr std::string_view kPEMLine =
    "Invalid PEM format. Please provide a valid PEM encoded string.";
constexpr std::string_view kKeyLine = "Invalid private key. Please provide a valid private key.";

// This is the expected form of a red line with colour on: the text between a red escape and a
// reset escape, then a line feed.
std::string red(std::string_view text) { return "\x1b[31m" + std::string(text) + "\x1b[0m\n"; }

// A host name refusal is expected uncoloured, with the FQDN fixed to kFQDN and the names passed in
// already bracketed.
std::string hostNameLine(std::string_view names) {
  return "Certificate verification failed: hostname mismatch. Please provide a certificate that "
         "matches the FQDN. Provided FQDN: ctl.example.com, Certificate FQDNs: " +
         std::string(names) + "\n";
}

// The certificate prompts' refusals are checked in colour.
constexpr bool kColour = true;

TestCertificateRequest server(std::vector<std::string> dnsNames) {
  TestCertificateRequest request;
  request.dnsNames = std::move(dnsNames);
  request.extendedKeyUsages = {"serverAuth"};
  return request;
}

class CertificatePrompts : public ::testing::Test {
 protected:
  // Declared before store_, so testTrust has set up the trust store's environment before any
  // verification through store_.
  const TestTrust& trust_ = testTrust();
  TrustStore store_;

  std::string chained(const TestCertificateRequest& request) {
    return encodeBase64(makeTestCertificate(request, &trust_.directoryRoot).certificatePEM);
  }
  std::string selfSigned(const TestCertificateRequest& request) {
    return encodeBase64(makeTestCertificate(request, nullptr).certificatePEM);
  }
};

TEST_F(CertificatePrompts, CertificatePromptSaysWhyUntilItAccepts) {
  // A common name equal to the FQDN but no DNS names still mismatches, with an empty name list.
  // The expired certificate ran out an hour ago, and the client-only one has the right name but
  // the wrong purpose.
  TestCertificateRequest commonNameOnly = server({});
  commonNameOnly.commonName = std::string(kFQDN);
  TestCertificateRequest expired = server({std::string(kFQDN)});
  expired.validFrom = -30L * 24 * 3600;
  expired.validUntil = -3600;
  TestCertificateRequest clientOnly = server({std::string(kFQDN)});
  clientOnly.extendedKeyUsages = {"clientAuth"};
  std::string accepted = chained(server({std::string(kFQDN)}));

  struct Step {
    std::string answer;
    std::string reply;
  };
  // The steps run from decoding to verification: base64, then PEM block, then certificate, then
  // host name, then chain and validity. The self-signed certificates whose names fit, whether
  // exactly or by wildcard, fail only on their authority.
  const Step steps[] = {
      {"not base64!", red(kBase64Line)},
      {"", red(kPEMLine)},
      {encodeBase64("-----BEGIN CERTIFICATE-----\naGVsbG8=\n-----END CERTIFICATE-----\n"),
       red("Invalid certificate. Please provide a valid certificate.")},
      {selfSigned(server({"b.example.org", "a.example.org"})),
       hostNameLine("[b.example.org a.example.org]")},
      {chained(commonNameOnly), hostNameLine("[]")},
      {selfSigned(server({"*.ample.com"})), hostNameLine("[*.ample.com]")},
      // The names of an unverified certificate are shown with their controls escaped: this
      // one would set the window title, clear the screen and print a green line of its own.
      {selfSigned(server({"\x1b]0;PWNED\x07\x1b[2J\x1b[1;32mCertificate OK\x1b[0m"})),
       hostNameLine("[\\x1b]0;PWNED\\a\\x1b[2J\\x1b[1;32mCertificate OK\\x1b[0m]")},
      {selfSigned(server({std::string(kFQDN)})),
       red("Certificate verification failed: unknown authority. Please provide a certificate "
           "signed by a trusted CA.")},
      {selfSigned(server({"*.example.com"})),
       red("Certificate verification failed: unknown authority. Please provide a certificate "
           "signed by a trusted CA.")},
      {chained(expired), "Certificate verification failed: certificate has expired\n"},
      {chained(clientOnly), "Certificate verification failed: unsuitable certificate purpose\n"},
  };
  std::string input;
  std::string transcript;
  for (const Step& step : steps) {
    input += step.answer + "\n";
    transcript += std::string(kCertPrompt) + step.reply;
  }
  // The accepted answer has spaces, a tab and a carriage return around it and must come back
  // trimmed; the line after it must stay unread.
  Dialogue d(input + " \t" + accepted + "  \r\nleft over\n", kColour);
  EXPECT_EQ(promptBase64Cert(d.console, kCertPrompt, kFQDN, store_), accepted);
  EXPECT_EQ(d.out.text, transcript + std::string(kCertPrompt));
  EXPECT_EQ(d.err.text, "");
  EXPECT_EQ(d.console.readLine(), "left over");
}

TEST_F(CertificatePrompts, PastedPEMLinesAreRefusedOneByOne) {
  std::string pem =
      makeTestCertificate(server({std::string(kFQDN)}), &trust_.directoryRoot).certificatePEM;
  // The begin and end lines hold dashes and a space, which base64 refuses. Each body line decodes,
  // but to bytes with no PEM block, so a PEM text of 12 lines draws 1 + 10 + 1 refusals before the
  // one-line answer.
  std::string transcript = std::string(kCertPrompt) + red(kBase64Line);  // the begin line
  size_t lines = 0;
  for (char c : pem) lines += c == '\n';
  // Requiring more than three lines keeps lines - 2 from wrapping around.
  ASSERT_GT(lines, 3u);
  // Each body line is base64 of some bytes, which hold no PEM block.
  for (size_t i = 0; i < lines - 2; ++i) transcript += std::string(kCertPrompt) + red(kPEMLine);
  transcript += std::string(kCertPrompt) + red(kBase64Line);  // the end line
  std::string accepted = encodeBase64(pem);
  Dialogue d(pem + accepted + "\n", kColour);
  EXPECT_EQ(promptBase64Cert(d.console, kCertPrompt, kFQDN, store_), accepted);
  EXPECT_EQ(d.out.text, transcript + std::string(kCertPrompt));
}

TEST_F(CertificatePrompts, WildcardFallbackAcceptsTheBaseNameWithAChain) {
  std::string wildcard = chained(server({"*.example.com"}));
  Dialogue d(wildcard + "\n", kColour);
  // A chained certificate for "*.example.com" is accepted for the bare "example.com" on the first
  // answer, so nothing but the prompt is printed.
  EXPECT_EQ(promptBase64Cert(d.console, kCertPrompt, "example.com", store_), wildcard);
  EXPECT_EQ(d.out.text, kCertPrompt);
}

TEST(KeyPrompt, SaysWhyUntilItAccepts) {
  TestCertificateRequest request = server({std::string(kFQDN)});
  std::string accepted = encodeBase64(makeTestKeyPEM(TestKeyType::kEd25519, TestKeyForm::kPKCS8));
  struct Step {
    std::string answer;
    std::string reply;
  };
  // Malformed base64 and an empty line fail at decoding. A block that is not a key, an encrypted
  // key and an Ed448 key all get the same private-key refusal.
  const Step steps[] = {
      {"QUJD=", red(kBase64Line)},
      {"", red(kPEMLine)},
      {encodeBase64("no block\n"), red(kPEMLine)},
      {encodeBase64(makeTestCertificate(request, nullptr).certificatePEM), red(kKeyLine)},
      {encodeBase64(makeTestKeyPEM(TestKeyType::kP256, TestKeyForm::kEncryptedPKCS8)),
       red(kKeyLine)},
      {encodeBase64(makeTestKeyPEM(TestKeyType::kEd448, TestKeyForm::kPKCS8)), red(kKeyLine)},
  };
  std::string input;
  std::string transcript;
  for (const Step& step : steps) {
    input += step.answer + "\n";
    transcript += std::string(kKeyPrompt) + step.reply;
  }
  // The spaces around the accepted key must be trimmed away in the returned answer.
  Dialogue d(input + "  " + accepted + " \n", kColour);
  EXPECT_EQ(promptBase64Key(d.console, kKeyPrompt), accepted);
  EXPECT_EQ(d.out.text, transcript + std::string(kKeyPrompt));
  EXPECT_EQ(d.err.text, "");
}

TEST(KeyPrompt, AcceptsEachFormOnTheFirstAnswer) {
  // These are the forms accepted besides PKCS #8 Ed25519: PKCS #1 RSA, SEC 1 P-384 and PKCS #8
  // X25519. Each gets its own Dialogue so that the transcripts stay apart.
  const std::pair<TestKeyType, TestKeyForm> keys[] = {
      {TestKeyType::kRSA, TestKeyForm::kTraditional},
      {TestKeyType::kP384, TestKeyForm::kTraditional},
      {TestKeyType::kX25519, TestKeyForm::kPKCS8},
  };
  for (const auto& [type, form] : keys) {
    std::string answer = encodeBase64(makeTestKeyPEM(type, form));
    Dialogue d(answer + "\n", kColour);
    EXPECT_EQ(promptBase64Key(d.console, kKeyPrompt), answer);
    EXPECT_EQ(d.out.text, kKeyPrompt);
  }
}

}  // namespace
