/*
 * Describes the six answer scripts and derives from each its command line, answers and expected
 * document, with golden-file placeholders filled by a throwaway certificate. certificateFiles
 * builds one root and its files in a temporary directory on first use. testCertificates and
 * largeTestCertificates each issue a leaf from that same root, so trustTestRoot covers both.
 * Function-local statics keep every result for the life of the process.
 */
#include "support/scripts.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "interview/platforms.h"
#include "pki/base64.h"
#include "pki/testing/test_pki.h"
#include "support/files.h"

namespace test_support {
namespace fs = std::filesystem;

void PrintTo(const Script& s, std::ostream* out) { *out << s.name; }

namespace {

// The script `<platform>_<path>`, run by the platform's command with `flags`.
Script platformScript(const Platform& platform, std::string_view path,
                      std::vector<std::string> flags) {
  // The platform's name is the first word, so the script runs that platform's command; a platform
  // named "x" with path "full" gives the script "x_full".
  std::vector<std::string> args = {std::string(platform.name)};
  args.insert(args.end(), flags.begin(), flags.end());
  return {std::string(platform.name) + "_" + std::string(path), std::move(args), &platform};
}

}  // namespace

const std::vector<Script>& allScripts() {
  // Read only on the first call, while the static below is built; later calls just return that
  // static. The GKE full script gives "-u" in place of these flags.
  const std::vector<std::string> superUser = {"--username", "ops@example.com", "--password",
                                              "S3cret pass"};
  static const std::vector<Script> scripts = {
      platformScript(kEKSPlatform, "full", superUser),
      platformScript(kEKSPlatform, "declined", superUser),
      platformScript(kGKEPlatform, "full", {"-u"}),
      platformScript(kGKEPlatform, "declined", superUser),
      platformScript(kBaremetalPlatform, "full", superUser),
      platformScript(kBaremetalPlatform, "declined", superUser),
  };
  return scripts;
}

const Script& script(std::string_view name) {
  // Linear search where the first match wins; an unknown name becomes the exception's message.
  for (const Script& s : allScripts()) {
    if (s.name == name) return s;
  }
  throw std::invalid_argument(std::string(name));
}

std::vector<std::string> commandLine(const Script& s, const std::string& out) {
  std::vector<std::string> args = s.args;
  // For args {"p", "-u"} and out "/tmp/d" this gives {"p", "-u", "-o", "/tmp/d"}.
  args.insert(args.end(), {"-o", out});
  return args;
}

fs::path testdataPath(std::string_view name) {
  return fs::path(SETUPSMITH_INTERVIEW_TESTDATA) / name;
}

std::vector<Placeholder> scriptPlaceholders(const std::string& archiveDirectory) {
  const TestCertificates& certs = testCertificates();
  return {{"archiveDirectory", archiveDirectory},
          {"consoleCertificate", certs.certBase64},
          {"consoleKey", certs.keyBase64}};
}

std::string testdata(std::string_view name, const std::string& archiveDirectory) {
  return golden(testdataPath(name), scriptPlaceholders(archiveDirectory));
}

std::vector<std::string> answers(const Script& s) {
  // Answers are filled in with an empty archive directory. Splitting on line feeds keeps empty
  // lines but adds no empty last element: "a\n\nb\n" gives {"a", "", "b"}, and an empty file gives
  // no answers.
  std::string text = testdata(std::string(s.name) + ".answers");
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  // Undoes answers for a file that ends in a line feed.
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string expectedDocument(const Script& s, const std::string& out) {
  return testdata(std::string(s.name) + ".yaml", out);
}

namespace {

// The test root, its files, and the leaves it issues for kFQDN.
struct CertificateFiles {
  CertificateFiles() {
    TestCertificateRequest root;
    root.commonName = "setupsmith test root";
    root.authority = true;
    // The root is valid for two days and each leaf for one, so the root outlives every leaf it
    // signs.
    root.validUntil = 2L * 24 * 3600;
    authority = makeTestCertificate(root, nullptr);
    // Left empty, so SSL_CERT_DIR adds no other roots.
    fs::create_directory(dir.path / "roots");
    writeFile(dir.path / "ca.pem", authority.certificatePEM);
  }

  // A leaf for kFQDN with a key of `keyType` that also names `moreNames`.
  TestCertificates leaf(TestKeyType keyType, const std::vector<std::string>& moreNames) const {
    TestCertificateRequest leaf;
    leaf.commonName = std::string(kFQDN);
    leaf.keyType = keyType;
    // kFQDN comes first among the names, then moreNames in the order given.
    leaf.dnsNames = {std::string(kFQDN)};
    leaf.dnsNames.insert(leaf.dnsNames.end(), moreNames.begin(), moreNames.end());
    leaf.extendedKeyUsages = {"serverAuth"};
    leaf.validUntil = 24L * 3600;
    const TestCertificate server = makeTestCertificate(leaf, &authority);
    TestCertificates certs;
    certs.caFile = (dir.path / "ca.pem").string();
    certs.caDir = (dir.path / "roots").string();
    certs.certBase64 = encodeBase64(server.certificatePEM);
    certs.keyBase64 = encodeBase64(server.keyPEM);
    return certs;
  }

  TempDir dir;
  TestCertificate authority;
};

const CertificateFiles& certificateFiles() {
  // One root per process, built on the first call and shared by both kinds of leaf; its TempDir
  // goes with the static at exit.
  static const CertificateFiles files;
  return files;
}

}  // namespace

const TestCertificates& testCertificates() {
  static const TestCertificates certs = certificateFiles().leaf(TestKeyType::kP256, {});
  return certs;
}

const TestCertificates& largeTestCertificates() {
  // A controller reached under many names; each name adds some 30 bytes of base64.
  static const TestCertificates certs = [] {
    std::vector<std::string> names;
    // node-1 through node-100, each under kFQDN.
    for (int node = 1; node <= 100; ++node) {
      names.push_back("node-" + std::to_string(node) + "." + std::string(kFQDN));
    }
    return certificateFiles().leaf(TestKeyType::kRSA4096, names);
  }();
  return certs;
}

std::vector<std::string> trustTestRoot() {
  const TestCertificates& certs = testCertificates();
  return {"SSL_CERT_FILE=" + certs.caFile, "SSL_CERT_DIR=" + certs.caDir};
}

void trustTestRootInThisProcess() {
  const TestCertificates& certs = testCertificates();
  // The last argument 1 overwrites any value already set.
  setenv("SSL_CERT_FILE", certs.caFile.c_str(), 1);
  setenv("SSL_CERT_DIR", certs.caDir.c_str(), 1);
}

}  // namespace test_support
