// The answer scripts of tests/interview/testdata, each with the command line it is written for,
// the transcript and the document it gives (golden files), and the certificate its answers
// paste, made at test time. Shared by the interviews' unit tests and every end-to-end group.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "interview/platforms.h"
#include "support/golden.h"

namespace test_support {

/// The message of an interview cut short by the end of its input, on standard error.
inline constexpr char kInputEnded[] =
    "setupsmith: input ended before the interview was complete; no file was written\n";

/// The FQDN every answer script gives and the test certificate is issued for.
inline constexpr std::string_view kFQDN = "ctl.example.com";

/// One answer script and the command line it is written for.
struct Script {
  /// The script's name in tests/interview/testdata, without ".answers": the platform's name,
  /// "_" and the path it takes.
  std::string name;
  /// The words before "-o".
  std::vector<std::string> args;
  /// The platform whose command it runs.
  const Platform* platform = nullptr;
};

/// Names the script in test listings.
void PrintTo(const Script& s, std::ostream* out);

/// The six scripts: each platform's full and declined interviews.
const std::vector<Script>& allScripts();

/// The script of that name; throws std::invalid_argument for an unknown name.
const Script& script(std::string_view name);

/// The command line of the script, writing into `out`.
std::vector<std::string> commandLine(const Script& s, const std::string& out);

/// The path of the file `name` in tests/interview/testdata.
std::filesystem::path testdataPath(std::string_view name);

/// The file `name` of tests/interview/testdata with its placeholders filled in: the built-in
/// settings, @consoleCertificate@ and @consoleKey@ by the test certificate and key, and
/// @archiveDirectory@ by `archiveDirectory`.
std::string testdata(std::string_view name, const std::string& archiveDirectory = "");

/// The placeholders of the test certificate and key, and of `archiveDirectory`, the directory
/// a script's document is written to.
std::vector<Placeholder> scriptPlaceholders(const std::string& archiveDirectory = "");

/// The script's answers with placeholders filled in, one per element, without line feeds.
std::vector<std::string> answers(const Script& s);

/// `lines`, each ended by a line feed.
std::string joined(const std::vector<std::string>& lines);

/// The document the script gives when written to the directory `out`.
std::string expectedDocument(const Script& s, const std::string& out);

/// A throwaway root authority and a leaf certificate for kFQDN issued by it, valid for a day
/// only, so nothing that expires is ever kept. `caFile` is meant for SSL_CERT_FILE; `caDir` is
/// an empty directory for SSL_CERT_DIR, so that only this root is trusted.
struct TestCertificates {
  /// The root's certificate as a PEM file.
  std::string caFile;
  /// An empty directory of trusted certificates.
  std::string caDir;
  /// The leaf certificate's PEM text in base64, on one line: an answer to the certificate
  /// question.
  std::string certBase64;
  /// The leaf's private key (PKCS #8 PEM) in base64, on one line.
  std::string keyBase64;
};

/// The certificates of this process, made on first use; their files are removed when it exits.
const TestCertificates& testCertificates();

/// Certificates of the same root (so `trustTestRoot` covers them) whose leaf has an RSA-4096 key
/// and names a hundred further hosts: the certificate's and the key's base64 lines are each well
/// over the 4095 bytes a terminal in line mode keeps of a line. Made on first use.
const TestCertificates& largeTestCertificates();

/// Environment entries (for `Launch::environment`) that make the test root the only trusted
/// authority of the program.
std::vector<std::string> trustTestRoot();

/// Makes this process trust the test root alone. Must run before the first certificate
/// verification of the process, which loads the trusted roots once.
void trustTestRootInThisProcess();

}  // namespace test_support
