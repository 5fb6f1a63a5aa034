// Test support shared by the interview unit tests and the end-to-end tests of the built program:
// certificates made at test time, and the answer scripts, transcripts and documents under
// tests/interview/testdata. Nothing in the program includes this header.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace interview_testing {

/// The FQDN every answer script gives and the test certificate is issued for.
inline constexpr std::string_view kFQDN = "ctl.example.com";

/// `text` with every occurrence of `from` replaced by `to`.
inline std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

/// The whole content of the file at `path`; throws when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

/// A fresh directory of its own under the system's temporary directory; removed on destruction.
struct TempDir {
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "setupsmith-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  /// The directory.
  std::filesystem::path path;
};

/// A throwaway root authority and a leaf certificate for kFQDN issued by it, made with the
/// openssl command when first asked for and valid for two days only, so nothing that expires is
/// ever kept. `caFile` is meant for SSL_CERT_FILE; `caDir` is an empty directory for
/// SSL_CERT_DIR, so that only this root is trusted.
struct TestCertificates {
  TempDir dir;
  std::string caFile;
  std::string caDir;
  /// The leaf certificate's PEM text in base64, on one line: an answer to the certificate
  /// question.
  std::string certBase64;
  /// The leaf's private key (PKCS #8 PEM) in base64, on one line.
  std::string keyBase64;
};

/// Fills `certs` by running openssl in its directory; throws when openssl fails.
inline void makeTestCertificates(TestCertificates& certs) {
  const std::filesystem::path& d = certs.dir.path;
  std::filesystem::create_directory(d / "roots");
  {
    std::ofstream ext(d / "leaf.ext");
    ext << "subjectAltName=DNS:" << kFQDN << "\n"
        << "extendedKeyUsage=serverAuth\n"
        << "basicConstraints=CA:FALSE\n";
  }
  const std::string script =
      "set -e; cd '" + d.string() + "'; exec >/dev/null 2>&1; " +
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
      "-subj '/CN=setupsmith test root' -addext 'basicConstraints=critical,CA:TRUE' "
      "-addext 'keyUsage=critical,keyCertSign,cRLSign' -keyout ca.key -out ca.pem; " +
      "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj '/CN=" +
      std::string(kFQDN) + "' -keyout leaf.key -out leaf.csr; " +
      "openssl x509 -req -days 1 -in leaf.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
      "-extfile leaf.ext -out leaf.pem; " +
      "openssl base64 -A -in leaf.pem -out leaf.b64; openssl base64 -A -in leaf.key -out key.b64";
  if (std::system(script.c_str()) != 0) {
    throw std::runtime_error("openssl could not make the test certificates");
  }
  certs.caFile = (d / "ca.pem").string();
  certs.caDir = (d / "roots").string();
  certs.certBase64 = readFile(d / "leaf.b64");
  certs.keyBase64 = readFile(d / "key.b64");
}

/// The certificates of this process, made on first use and removed when it exits.
inline const TestCertificates& testCertificates() {
  static TestCertificates certs;
  static const bool made = (makeTestCertificates(certs), true);
  (void)made;
  return certs;
}

/// Makes this process trust the test root alone. Must run before the first certificate
/// verification of the process, which loads the trusted roots once.
inline void trustTestRoot() {
  const TestCertificates& certs = testCertificates();
  setenv("SSL_CERT_FILE", certs.caFile.c_str(), 1);
  setenv("SSL_CERT_DIR", certs.caDir.c_str(), 1);
}

/// A file of tests/interview/testdata with its placeholders filled in: @docsBaseURL@,
/// @awsServiceDomain@, @gcpServiceAccountDomain@ and @installerAPIGroup@ by the built-in
/// settings, @CERT@ and @KEY@ by the test certificate and key (made on first use).
inline std::string testdata(std::string_view name) {
  std::string text = readFile(std::filesystem::path(SETUPSMITH_INTERVIEW_TESTDATA) / name);
  text = replaceAll(text, "@docsBaseURL@", settings::docsBaseURL);
  text = replaceAll(text, "@awsServiceDomain@", settings::awsServiceDomain);
  text = replaceAll(text, "@gcpServiceAccountDomain@", settings::gcpServiceAccountDomain);
  text = replaceAll(text, "@installerAPIGroup@", settings::installerAPIGroup);
  if (text.find("@CERT@") != std::string::npos || text.find("@KEY@") != std::string::npos) {
    text = replaceAll(text, "@CERT@", testCertificates().certBase64);
    text = replaceAll(text, "@KEY@", testCertificates().keyBase64);
  }
  return text;
}

}  // namespace interview_testing
