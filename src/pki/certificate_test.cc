/*
 * Builds certificates through the test PKI helpers, pastes each one as checkCertificate expects it
 * (base64 of PEM text), and asserts the verdict and, for kFailed, the verifier's failure line. The
 * tests follow the order in which the checks run: decoding layers, the certificate itself, the
 * host name with its wildcard fallback, then the chain with usages, policies and name constraints.
 * Most tests drive a table of cases and label each expectation with the case's name or host, so a
 * failing row is identified.
 */
#include "pki/certificate.h"

#include <gtest/gtest.h>

#include "pki/base64.h"
#include "pki/pem.h"
#include "pki/testing/test_pki.h"

namespace {

// Validity offsets below are seconds relative to now; one day is 86400.
constexpr long kDay = 24 * 3600;

// A failed chain makes verify() call addBundle() on the store, which changes it, so each test gets
// a fresh TrustStore to stay independent of the others.
class CheckCertificate : public ::testing::Test {
 protected:
  // The test roots are in place before the store reads them.
  const TestTrust& trust_ = testTrust();
  // Each test verifies against roots read afresh.
  TrustStore store_;

  // A leaf carrying only serverAuth; tests that need other usages replace or clear the list.
  static TestCertificateRequest server(std::vector<std::string> dnsNames) {
    TestCertificateRequest request;
    request.dnsNames = std::move(dnsNames);
    request.extendedKeyUsages = {"serverAuth"};
    return request;
  }

  /// A leaf from `issuer` (the directory root by default) as the operator pastes it.
  std::string answer(const TestCertificateRequest& request,
                     const TestCertificate* issuer = nullptr) {
    // The issuer is a trusted root here, so the chain passes unless the request itself breaks a
    // check.
    return encodeBase64(
        makeTestCertificate(request, issuer ? issuer : &trust_.directoryRoot).certificatePEM);
  }
  // No issuer means self-signed and untrusted: once earlier checks pass, the verdict is
  // kUnknownAuthority, which shows those checks passed.
  std::string selfSigned(const TestCertificateRequest& request) {
    return encodeBase64(makeTestCertificate(request, nullptr).certificatePEM);
  }
};

// Each case is refused at one layer: base64, then PEM, then DER.
TEST_F(CheckCertificate, RefusesWhatIsNoCertificateLayerByLayer) {
  // Self-signed is enough, since no case gets as far as the chain.
  std::string leafPEM = makeTestCertificate(server({"ctl.example.com"}), nullptr).certificatePEM;
  std::string der = *firstPEMBlock(leafPEM);
  struct Case {
    const char* name;
    std::string answer;
    CertificateVerdict verdict;
  };
  // Raw PEM fails base64 on its dashes and spaces; empty input decodes to empty text, which has no
  // begin line; the private key's block decodes, since the label is not checked, and fails only as
  // DER.
  const Case cases[] = {
      {"not base64", "not base64!", CertificateVerdict::kBadBase64},
      {"PEM pasted as it stands", leafPEM, CertificateVerdict::kBadBase64},
      {"empty", "", CertificateVerdict::kNoPEMBlock},
      {"base64 of no PEM", encodeBase64("just text\n"), CertificateVerdict::kNoPEMBlock},
      {"DER instead of PEM", encodeBase64(der), CertificateVerdict::kNoPEMBlock},
      {"block of garbage",
       encodeBase64("-----BEGIN CERTIFICATE-----\naGVsbG8=\n-----END CERTIFICATE-----\n"),
       CertificateVerdict::kNotCertificate},
      {"certificate with a byte after it",
       encodeBase64("-----BEGIN CERTIFICATE-----\n" + encodeBase64(der + '\0') +
                    "\n-----END CERTIFICATE-----\n"),
       CertificateVerdict::kNotCertificate},
      {"truncated certificate",
       encodeBase64("-----BEGIN CERTIFICATE-----\n" + encodeBase64(der.substr(0, der.size() - 1)) +
                    "\n-----END CERTIFICATE-----\n"),
       CertificateVerdict::kNotCertificate},
      {"private key", encodeBase64(makeTestKeyPEM(TestKeyType::kP256, TestKeyForm::kPKCS8)),
       CertificateVerdict::kNotCertificate},
  };
  for (const Case& c : cases) {
    // The same host throughout: every verdict here comes before the host-name check.
    EXPECT_EQ(checkCertificate(c.answer, "ctl.example.com", store_).verdict, c.verdict) << c.name;
  }
}

TEST_F(CheckCertificate, RefusesACertificateWhoseExtensionsDoNotDecode) {
  TestCertificateRequest request = server({});
  // These raw bytes are not a valid subjectAltName encoding, so d2i_X509 succeeds but the
  // extension flags mark the certificate invalid.
  request.extensions = {{"subjectAltName", "DER:01:02:03"}};
  EXPECT_EQ(checkCertificate(answer(request), "ctl.example.com", store_).verdict,
            CertificateVerdict::kNotCertificate);
}

TEST_F(CheckCertificate, AcceptsALeafThatNamesTheHostAndChainsToARoot) {
  struct Case {
    std::vector<std::string> dnsNames;
    std::vector<std::string> ipAddresses;
    const char* fqdn;
  };
  // Case is ignored for DNS names and wildcards; the IPv6 host is written differently from the
  // name but parses to the same 16 bytes, which X509_check_ip compares.
  const Case cases[] = {
      {{"ctl.example.com"}, {}, "ctl.example.com"},
      {{"other.example.com", "CTL.Example.COM"}, {}, "ctl.example.COM"},
      {{"*.example.com"}, {}, "ctl.example.com"},
      {{"*.EXAMPLE.com"}, {}, "ctl.example.com"},
      {{"ctl.example.com"}, {"10.0.0.5"}, "10.0.0.5"},
      {{}, {"2001:db8::1"}, "2001:db8:0::1"},
  };
  for (const Case& c : cases) {
    TestCertificateRequest request = server(c.dnsNames);
    request.ipAddresses = c.ipAddresses;
    CertificateCheck check = checkCertificate(answer(request), c.fqdn, store_);
    EXPECT_EQ(check.verdict, CertificateVerdict::kAccepted) << c.fqdn << ": " << check.failure;
  }
}

TEST_F(CheckCertificate, AcceptsLeavesWithoutUsagesAndFromTheBundleRoot) {
  TestCertificateRequest noUsages = server({"ctl.example.com"});
  // No extended key usage extension, so allowsServerAuth accepts the leaf.
  noUsages.extendedKeyUsages.clear();
  EXPECT_EQ(checkCertificate(answer(noUsages), "ctl.example.com", store_).verdict,
            CertificateVerdict::kAccepted);
  // The hashed directory does not hold this root: the bundle file is read for it.
  EXPECT_EQ(checkCertificate(answer(server({"ctl.example.com"}), &trust_.bundleRoot),
                             "ctl.example.com", store_)
                .verdict,
            CertificateVerdict::kAccepted);
}

// X509_V_FLAG_PARTIAL_CHAIN lets the chain stop at any trusted certificate, even one with no
// trusted issuer.
TEST_F(CheckCertificate, EveryTrustedCertificateIsAnAnchor) {
  struct Case {
    const char* name;
    std::string answer;
    std::string fqdn;
  };
  const Case cases[] = {
      {"self-signed and trusted", encodeBase64(trust_.trustedServer.certificatePEM),
       std::string(kTrustedServerName)},
      {"trusted, its issuer not", encodeBase64(trust_.trustedLeaf.certificatePEM),
       std::string(kTrustedLeafName)},
      // Its intermediate is in the bundle file only, so this also reads the bundle.
      {"from a trusted intermediate whose root is not",
       answer(server({"ctl.example.com"}), &trust_.trustedIntermediate), "ctl.example.com"},
  };
  for (const Case& c : cases) {
    CertificateCheck check = checkCertificate(c.answer, c.fqdn, store_);
    EXPECT_EQ(check.verdict, CertificateVerdict::kAccepted) << c.name << ": " << check.failure;
  }
}

TEST_F(CheckCertificate, ReportsAHostNameMismatchWithTheDNSNames) {
  struct Case {
    const char* name;
    std::vector<std::string> dnsNames;
    std::vector<std::string> ipAddresses;
    const char* fqdn;
    std::vector<std::string> reported;
  };
  const std::vector<std::string> none;
  // The fallback's ends_with compares bytes, so "*.EXAMPLE.COM" does not cover "example.com"; "*."
  // is skipped as too short; "example.com" ends with "ample.com" but 'x' precedes it, not '.'. An
  // address host is checked with X509_check_ip only, and address names are never reported.
  const Case cases[] = {
      {"other names, in order",
       {"b.example.org", "a.example.org"},
       {},
       "ctl.example.com",
       {"b.example.org", "a.example.org"}},
      {"common name only", {}, {}, "test leaf", none},
      // The fallback, which counts case, does not take this one: it shows the star's one label.
      {"star matches one label", {"*.EXAMPLE.com"}, {}, "a.b.example.com", {"*.EXAMPLE.com"}},
      {"partial wildcard", {"c*.example.com"}, {}, "ctl.example.com", {"c*.example.com"}},
      {"wildcard not leftmost", {"ctl.*.com"}, {}, "ctl.example.com", {"ctl.*.com"}},
      {"address as a DNS name", {"10.0.0.5"}, {}, "10.0.0.5", {"10.0.0.5"}},
      {"address for a DNS name", {}, {"10.0.0.5"}, "ctl.example.com", none},
      {"other address", {}, {"10.0.0.6"}, "10.0.0.5", none},
      // The wildcard fallback needs a whole base: neither an empty one nor a bare suffix.
      {"bare star", {"*."}, {}, "example.com", {"*."}},
      {"suffix within a label", {"*.ample.com"}, {}, "example.com", {"*.ample.com"}},
      {"fallback counts case", {"*.EXAMPLE.COM"}, {}, "example.com", {"*.EXAMPLE.COM"}},
  };
  for (const Case& c : cases) {
    TestCertificateRequest request = server(c.dnsNames);
    // Every leaf carries this common name, so the "common name only" case shows that the subject
    // is never matched.
    request.commonName = "test leaf";
    request.ipAddresses = c.ipAddresses;
    CertificateCheck check = checkCertificate(answer(request), c.fqdn, store_);
    EXPECT_EQ(check.verdict, CertificateVerdict::kHostNameMismatch) << c.name;
    // Only DNS names are reported, in the certificate's order; an empty list when there are none.
    EXPECT_EQ(check.dnsNames, c.reported) << c.name;
  }
}

TEST_F(CheckCertificate, WildcardFallbackStandsInOnlyForTheHostName) {
  // "example.com" equals the base; "a.b.example.com" ends with ".example.com".
  TestCertificateRequest wildcard = server({"*.example.com"});
  // The host-name rules refuse both (no label for the star; two labels for it), the fallback
  // takes them, and the chain decides.
  for (const char* fqdn : {"example.com", "a.b.example.com"}) {
    EXPECT_EQ(checkCertificate(answer(wildcard), fqdn, store_).verdict,
              CertificateVerdict::kAccepted)
        << fqdn;
    // The fallback replaces only the host-name check: an untrusted chain still fails.
    EXPECT_EQ(checkCertificate(selfSigned(wildcard), fqdn, store_).verdict,
              CertificateVerdict::kUnknownAuthority)
        << fqdn;
  }
  // The key usage plays no part, with the fallback as without it.
  TestCertificateRequest crlSignOnly = wildcard;
  // No purpose is set on the verifier, so key usage is never judged.
  crlSignOnly.keyUsage = "critical,cRLSign";
  EXPECT_EQ(checkCertificate(answer(crlSignOnly), "example.com", store_).verdict,
            CertificateVerdict::kAccepted);
  TestCertificateRequest clientOnly = wildcard;
  clientOnly.extendedKeyUsages = {"clientAuth"};
  CertificateCheck check = checkCertificate(answer(clientOnly), "example.com", store_);
  // Extended key usages are still checked on fallback matches: clientAuth alone gives
  // X509_V_ERR_INVALID_PURPOSE.
  EXPECT_EQ(check.verdict, CertificateVerdict::kFailed);
  EXPECT_EQ(check.failure, "unsuitable certificate purpose");
}

TEST_F(CheckCertificate, ChecksTheCertificateItselfFirst) {
  // Each of these also names another host and comes from an untrusted issuer, so a check made
  // too late would give another verdict.
  struct Case {
    const char* name;
    long validFrom;
    long validUntil;
    bool unknownCritical;
    const char* failure;
  };
  const Case cases[] = {
      {"expired", -30 * kDay, -kDay, false, "certificate has expired"},
      {"not yet valid", kDay, 30 * kDay, false, "certificate is not yet valid"},
      {"unknown critical extension", -kDay, 30 * kDay, true, "unhandled critical extension"},
  };
  for (const Case& c : cases) {
    TestCertificateRequest request = server({"other.example.org"});
    request.validFrom = c.validFrom;
    request.validUntil = c.validUntil;
    // An extension the verifier does not know, marked critical, which sets EXFLAG_CRITICAL.
    if (c.unknownCritical) request.extensions = {{"1.3.6.1.4.1.55555.1", "critical,DER:05:00"}};
    // Self-signed and naming another host: if checkItself ran later, the verdict would be
    // kHostNameMismatch or kUnknownAuthority.
    CertificateCheck check = checkCertificate(selfSigned(request), "ctl.example.com", store_);
    EXPECT_EQ(check.verdict, CertificateVerdict::kFailed) << c.name;
    EXPECT_EQ(check.failure, c.failure) << c.name;
  }
}

TEST_F(CheckCertificate, ChecksTheHostNameBeforeTheChain) {
  EXPECT_EQ(checkCertificate(selfSigned(server({"other.example.org"})), "ctl.example.com", store_)
                .verdict,
            CertificateVerdict::kHostNameMismatch);
  // The same untrusted leaf, now naming the host, gets past the name check and fails only at the
  // chain.
  EXPECT_EQ(
      checkCertificate(selfSigned(server({"ctl.example.com"})), "ctl.example.com", store_).verdict,
      CertificateVerdict::kUnknownAuthority);
}

TEST_F(CheckCertificate, BuildsTheChainFromTrustedRootsAlone) {
  TestCertificate leaf = makeTestCertificate(server({"ctl.example.com"}), &trust_.intermediate);
  // The intermediate is not in the store, and chain building uses trusted certificates only.
  EXPECT_EQ(checkCertificate(encodeBase64(leaf.certificatePEM), "ctl.example.com", store_).verdict,
            CertificateVerdict::kUnknownAuthority);
  // The intermediate pasted after the leaf is not used.
  EXPECT_EQ(checkCertificate(encodeBase64(leaf.certificatePEM + trust_.intermediate.certificatePEM),
                             "ctl.example.com", store_)
                .verdict,
            CertificateVerdict::kUnknownAuthority);
  // A leaf that names a trusted root as its issuer without that root's signature.
  TestCertificate impostorRoot = makeTestCertificate(
      [] {
        TestCertificateRequest request;
        request.commonName = "Test Directory Root";
        request.authority = true;
        return request;
      }(),
      nullptr);
  // Same subject as the trusted root but a different key: the signature check fails, which is an
  // authority error.
  EXPECT_EQ(checkCertificate(answer(server({"ctl.example.com"}), &impostorRoot), "ctl.example.com",
                             store_)
                .verdict,
            CertificateVerdict::kUnknownAuthority);
}

TEST_F(CheckCertificate, ChecksUsagesAndPoliciesOnTheChain) {
  struct Case {
    const char* name;
    std::vector<std::string> usages;
    std::vector<std::pair<std::string, std::string>> extensions;
    const TestCertificate* issuer;
    const char* failure;
  };
  // Usages are checked on every chain certificate, the root included. Requiring an explicit policy
  // fails when the leaf asserts none. A trusted non-CA issuer gives "invalid CA certificate",
  // which is not an authority error, so the verdict is kFailed.
  const Case cases[] = {
      {"leaf for clients only",
       {"clientAuth"},
       {},
       &trust_.directoryRoot,
       "unsuitable certificate purpose"},
      {"root for clients only",
       {"serverAuth"},
       {},
       &trust_.clientOnlyRoot,
       "unsuitable certificate purpose"},
      {"explicit policy required, none given",
       {"serverAuth"},
       {{"policyConstraints", "requireExplicitPolicy:0"}},
       &trust_.directoryRoot,
       "no explicit policy"},
      {"issued by a trusted certificate that is no authority",
       {"serverAuth"},
       {},
       &trust_.trustedLeaf,
       "invalid CA certificate"},
  };
  for (const Case& c : cases) {
    TestCertificateRequest request = server({"ctl.example.com"});
    request.extendedKeyUsages = c.usages;
    request.extensions = c.extensions;
    CertificateCheck check = checkCertificate(answer(request, c.issuer), "ctl.example.com", store_);
    EXPECT_EQ(check.verdict, CertificateVerdict::kFailed) << c.name;
    EXPECT_EQ(check.failure, c.failure) << c.name;
  }
}

TEST_F(CheckCertificate, AcceptsWhatTheExtendedKeyUsageAndPoliciesAllow) {
  struct Case {
    const char* name;
    std::vector<std::string> usages;
    const char* keyUsage;
    bool authority;
    std::vector<std::string> policies;
    std::vector<std::pair<std::string, std::string>> extensions;
  };
  // Key usage, the Netscape type and the CA flag are ignored; anyExtendedKeyUsage counts as server
  // use; an asserted policy passes requireExplicitPolicy because the initial policy set is
  // anyPolicy.
  const Case cases[] = {
      {"server and client usages, a policy",
       {"clientAuth", "serverAuth"},
       "",
       false,
       {"2.23.140.1.2.1"},
       {}},
      {"key usage cRLSign only", {"serverAuth"}, "critical,cRLSign", false, {}, {}},
      {"an authority with key usage keyCertSign only", {}, "critical,keyCertSign", true, {}, {}},
      {"Netscape type client, no extended usage", {}, "", false, {}, {{"nsCertType", "client"}}},
      {"any extended usage", {"anyExtendedKeyUsage"}, "", false, {}, {}},
      {"explicit policy required and asserted",
       {"serverAuth"},
       "",
       false,
       {"1.2.3.4"},
       {{"policyConstraints", "requireExplicitPolicy:0"}}},
  };
  for (const Case& c : cases) {
    TestCertificateRequest request = server({"ctl.example.com"});
    request.extendedKeyUsages = c.usages;
    request.keyUsage = c.keyUsage;
    request.authority = c.authority;
    request.policies = c.policies;
    request.extensions = c.extensions;
    CertificateCheck check = checkCertificate(answer(request), "ctl.example.com", store_);
    EXPECT_EQ(check.verdict, CertificateVerdict::kAccepted) << c.name << ": " << check.failure;
  }
}

TEST_F(CheckCertificate, AWildcardMatchMustSatisfyTheChainsNameConstraints) {
  // The verifier checks the certificate's names against the constraints; "*.example.com" lies
  // inside the permitted subtree and outside the excluded one, whatever host it stands for.
  struct Case {
    std::vector<std::string> dnsNames;
    const char* fqdn;
    CertificateVerdict verdict;
    const char* failure;
  };
  // inSubtree ignores ASCII case, so the upper-case host is excluded too. "ctl.secret.example.com"
  // fails OpenSSL's one-label wildcard, is taken by the fallback, and is then excluded. In
  // "asecret" the byte before "secret" is 'a', not '.', so that host lies outside the subtree.
  // Non-ASCII hosts skip the fallback, and OpenSSL's wildcard rejects those labels.
  const Case cases[] = {
      {{"*.example.com"},
       "secret.example.com",
       CertificateVerdict::kFailed,
       "excluded subtree violation"},
      {{"*.example.com"},
       "SECRET.Example.COM",
       CertificateVerdict::kFailed,
       "excluded subtree violation"},
      // Matched by the whole-label fallback, not by the host-name rules.
      {{"*.example.com"},
       "ctl.secret.example.com",
       CertificateVerdict::kFailed,
       "excluded subtree violation"},
      {{"*.example.com"}, "ctl.example.com", CertificateVerdict::kAccepted, ""},
      {{"*.example.com"}, "ctl.asecret.example.com", CertificateVerdict::kAccepted, ""},
      // Named outright, the verifier's own check refuses it with the same line.
      {{"secret.example.com"},
       "secret.example.com",
       CertificateVerdict::kFailed,
       "excluded subtree violation"},
      {{"ctl.example.com"}, "ctl.example.com", CertificateVerdict::kAccepted, ""},
      // Letters outside ASCII that fold or map to the excluded name ("ſ" is a long s, "ｓ" a
      // full-width s): only OpenSSL's matching judges them, and its wildcard takes no such label.
      {{"*.example.com"}, "\u017fecret.example.com", CertificateVerdict::kHostNameMismatch, ""},
      {{"*.example.com"}, "\uff53ecret.example.com", CertificateVerdict::kHostNameMismatch, ""},
      {{"*.example.com"}, "ctl.\u017fecret.example.com", CertificateVerdict::kHostNameMismatch, ""},
  };
  for (const Case& c : cases) {
    // Labels both expectations below with the host.
    SCOPED_TRACE(c.fqdn);
    CertificateCheck check = checkCertificate(
        answer(server(c.dnsNames), &trust_.constrainedIntermediate), c.fqdn, store_);
    EXPECT_EQ(check.verdict, c.verdict) << check.failure;
    // Only kFailed carries a failure line; accepted and mismatched checks leave it empty.
    EXPECT_EQ(check.failure, c.failure);
  }
}

}  // namespace
