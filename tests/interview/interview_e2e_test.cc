// The interviews through the built program: answers piped in, the transcript of both
// output streams and the written document compared byte for byte with the golden files, and one
// run on a real pseudo-terminal. (The end of input at every line of a script is a fault test.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "interview/platforms.h"
#include "interview/questions.h"
#include "pki/base64.h"
#include "pki/testing/test_pki.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/prompts.h"
#include "support/run.h"
#include "support/scripts.h"
#include "support/terminal.h"

namespace {

namespace fs = std::filesystem;
using test_support::allScripts;
using test_support::commandLine;
using test_support::Ending;
using test_support::everythingUnder;
using test_support::expectGolden;
using test_support::joined;
using test_support::kFQDN;
using test_support::kInputEnded;
using test_support::largeTestCertificates;
using test_support::occurrences;
using test_support::onScreen;
using test_support::questionPrompt;
using test_support::readFile;
using test_support::run;
using test_support::Script;
using test_support::scriptPlaceholders;
using test_support::TempDir;
using test_support::TerminalLaunch;
using test_support::TerminalSession;
using test_support::TestCertificates;
using test_support::testdata;
using test_support::testdataPath;
using test_support::trustTestRoot;

// The prompt of `key` in the air-gapped interview, which the terminal runs here go through.
std::string airGappedPrompt(std::string_view key) {
  return questionPrompt(kBaremetalPlatform, key);
}

std::string successLine(const fs::path& document) {
  return "\x1b[1;32mConfiguration YAML file generated successfully at '" + document.string() +
         "'!\x1b[0m\n";
}

// The single document written to `directory`, checked for its name: "config-" and the UTC
// timestamp ("05-March-2025-17:04:09").
fs::path theDocument(const fs::path& directory) {
  std::vector<fs::path> files = everythingUnder(directory);
  if (files.size() != 1) {
    ADD_FAILURE() << files.size() << " files in " << directory;
    return {};
  }
  static const std::regex name(
      R"(config-\d\d-(January|February|March|April|May|June|July|August|September|October|November|December)-\d{4}-\d\d:\d\d:\d\d\.yaml)");
  EXPECT_TRUE(std::regex_match(files[0].filename().string(), name)) << files[0];
  return files[0];
}

class InterviewRun : public testing::TestWithParam<Script> {};

TEST_P(InterviewRun, TranscriptAndDocumentAreExactlyAsExpected) {
  const Script& s = GetParam();
  TempDir dir;
  const fs::path out = dir.path / "out";
  Ending ending = run({.args = commandLine(s, out.string()),
                       .input = testdata(std::string(s.name) + ".answers"),
                       .directory = dir.path,
                       .environment = trustTestRoot(),
                       .sharedPipe = true});
  EXPECT_EQ(ending.status, 0) << ending.out;
  fs::path document = theDocument(out);
  if (document.empty()) return;
  // The transcript is the golden one followed by the line that names the document.
  const std::string success = successLine(document);
  ASSERT_TRUE(ending.out.ends_with(success)) << ending.out;
  expectGolden(std::string_view(ending.out).substr(0, ending.out.size() - success.size()),
               testdataPath(std::string(s.name) + ".txt"), scriptPlaceholders());
  expectGolden(readFile(document), testdataPath(std::string(s.name) + ".yaml"),
               scriptPlaceholders(out.string()));
}

INSTANTIATE_TEST_SUITE_P(Scripts, InterviewRun, testing::ValuesIn(allScripts()),
                         [](const testing::TestParamInfo<Script>& info) {
                           return std::string(info.param.name);
                         });

TEST(TerminalRun, CustomSuperUserTypesThePasswordWithEchoOff) {
  TempDir dir;
  const fs::path out = dir.path / "out";
  TerminalSession terminal({.args = {"baremetal", "-u", "-o", out.string()},
                            .directory = dir.path,
                            .environment = {"TERM=xterm", "NO_COLOR"}});
  ASSERT_TRUE(terminal.started());

  const std::string fqdnPrompt = airGappedPrompt(keys::kFQDN);
  const std::string namePrompt = airGappedPrompt(keys::kSuperUserName);
  const std::string passwordPrompt = airGappedPrompt(keys::kSuperUserPassword);
  const std::string advancedPrompt = airGappedPrompt(keys::kAdvancedConfiguration);
  const std::string password = "hunter2 secret";
  // Each answer is typed once the program reads with echo off (its line editor, then the
  // password's read), as a person's keys come: keys that race the switch are the kernel's to echo.
  ASSERT_TRUE(terminal.readUntil(fqdnPrompt)) << terminal.output;
  ASSERT_TRUE(terminal.waitForEcho(false));
  terminal.type("ctl.example.com\r");
  ASSERT_TRUE(terminal.readUntil(namePrompt)) << terminal.output;
  ASSERT_TRUE(terminal.waitForEcho(false));
  terminal.type("ops@example.com\r");
  ASSERT_TRUE(terminal.readUntil(passwordPrompt)) << terminal.output;
  ASSERT_TRUE(terminal.waitForEcho(false));
  terminal.type("  " + password + "\r");
  ASSERT_TRUE(terminal.readUntil(advancedPrompt)) << terminal.output;
  ASSERT_TRUE(terminal.waitForEcho(false));
  terminal.type("no\r");
  terminal.readUntil("\x1b[0m\r\n");
  int status = terminal.finish();

  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string& transcript = terminal.output;
  EXPECT_EQ(transcript.find("hunter2"), std::string::npos) << transcript;
  fs::path document = theDocument(out);
  if (document.empty()) return;
  // The terminal echoes the other answers and turns every line feed into CR LF. Each of these
  // prompts ends in one blank, which the template leaves out.
  EXPECT_EQ(transcript, fqdnPrompt + " ctl.example.com\r\n\r\n" + namePrompt +
                            " ops@example.com\r\n\r\n" + passwordPrompt + " \r\n\r\n" +
                            advancedPrompt + " no\r\n\r\n" + onScreen(successLine(document)));
  const std::string yaml = readFile(document);
  EXPECT_NE(yaml.find("      user: \"ops@example.com\"\n"
                      "      password: \"aHVudGVyMiBzZWNyZXQ=\"\n"),
            std::string::npos)
      << yaml;
}

TerminalLaunch airGapped(const fs::path& directory) {
  std::vector<std::string> environment = trustTestRoot();
  environment.insert(environment.end(), {"TERM=xterm", "NO_COLOR"});
  return {.args = {"baremetal", "--username", "ops@example.com", "--password", "S3cret pass", "-o",
                   (directory / "out").string()},
          .directory = directory,
          .environment = environment};
}

// Types `answer` in pieces of a kilobyte, as a paste reaches a terminal, reading the screen
// between them, then Enter.
void paste(TerminalSession& terminal, const std::string& answer) {
  for (size_t at = 0; at < answer.size(); at += 1024) {
    terminal.type(answer.substr(at, 1024));
    terminal.drain();
  }
  terminal.type("\r");
}

// The air-gapped interview up to its last question, each answer without its Enter.
std::vector<std::pair<std::string, std::string>> airGappedSteps() {
  return {{airGappedPrompt(keys::kFQDN), "ctl.example.com"},
          {airGappedPrompt(keys::kAdvancedConfiguration), "yes"},
          {airGappedPrompt(keys::kHighAvailability), "no"},
          {airGappedPrompt(keys::kControllerSize), ""},
          {airGappedPrompt(keys::kGenerateSelfSignedCertificates), "no"},
          {airGappedPrompt(keys::kCertificate), largeTestCertificates().certBase64},
          {airGappedPrompt(keys::kPrivateKey), largeTestCertificates().keyBase64},
          {airGappedPrompt(keys::kMoreAdvancedConfiguration), "no"}};
}

TEST(TerminalRun, AnRSA4096CertificateAndKeyPastedAtTheTerminalReachTheDocument) {
  const TestCertificates& certs = largeTestCertificates();
  // In line mode the kernel keeps 4095 bytes of a line; both answers must be well past that.
  ASSERT_GT(certs.certBase64.size(), 5000u);
  ASSERT_GT(certs.keyBase64.size(), 4300u);
  TempDir dir;
  TerminalSession terminal(airGapped(dir.path));
  ASSERT_TRUE(terminal.started());
  const std::string keyPrompt = airGappedPrompt(keys::kPrivateKey);
  size_t keyShown = 0;
  for (const auto& [prompt, answer] : airGappedSteps()) {
    ASSERT_TRUE(terminal.readUntil(prompt)) << terminal.output.substr(keyShown);
    // The key's prompt is printed with one blank after it.
    if (prompt == keyPrompt)
      keyShown = terminal.output.find(keyPrompt + " ") + keyPrompt.size() + 1;
    ASSERT_TRUE(terminal.waitForEcho(false));
    paste(terminal, answer);
  }
  int status = terminal.finish();

  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << terminal.output.substr(keyShown);
  // The key's line is never drawn: between its prompt and the next question only line ends.
  const std::string afterKey = terminal.output.substr(
      keyShown,
      terminal.output.find(airGappedPrompt(keys::kMoreAdvancedConfiguration), keyShown) - keyShown);
  EXPECT_EQ(afterKey.find_first_not_of("\r\n"), std::string::npos)
      << testing::PrintToString(afterKey);
  EXPECT_EQ(terminal.output.find(certs.keyBase64.substr(0, 16)), std::string::npos);
  fs::path document = theDocument(dir.path / "out");
  if (document.empty()) return;
  const std::string yaml = readFile(document);
  EXPECT_NE(yaml.find("      certificate: \"" + certs.certBase64 + "\"\n"), std::string::npos)
      << yaml.substr(0, 200);
  EXPECT_NE(yaml.find("      key: \"" + certs.keyBase64 + "\"\n"), std::string::npos)
      << yaml.substr(0, 200);
}

// The end-of-file key (Ctrl-D) on an empty line at a question without a default, by its step.
struct EndOfFileCase {
  const char* name;
  size_t step;
};

void PrintTo(const EndOfFileCase& c, std::ostream* out) { *out << c.name; }

class EndOfFileKey : public testing::TestWithParam<EndOfFileCase> {};

TEST_P(EndOfFileKey, AtAQuestionWithoutADefaultEndsTheRunAsPipedInputDoes) {
  const auto steps = airGappedSteps();
  TempDir dir;
  TerminalSession terminal(airGapped(dir.path));
  ASSERT_TRUE(terminal.started());
  for (size_t step = 0; step <= GetParam().step; ++step) {
    const auto& [prompt, answer] = steps[step];
    ASSERT_TRUE(terminal.readUntil(prompt)) << terminal.output;
    // Keys typed before the editor has the terminal would go to the kernel's line instead.
    ASSERT_TRUE(terminal.waitForEcho(false));
    if (step < GetParam().step) paste(terminal, answer);
  }
  terminal.type("\x04");
  int status = terminal.finish();

  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2) << terminal.output;
  EXPECT_EQ(occurrences(terminal.output, onScreen(kInputEnded)), 1u) << terminal.output;
  EXPECT_TRUE(terminal.lineModeWithEcho());
  EXPECT_TRUE(everythingUnder(dir.path / "out").empty());
}

INSTANTIATE_TEST_SUITE_P(Questions, EndOfFileKey,
                         testing::Values(EndOfFileCase{"Pattern", 0}, EndOfFileCase{"YesNo", 1},
                                         EndOfFileCase{"Certificate", 5},
                                         EndOfFileCase{"SecretKey", 6},
                                         EndOfFileCase{"LastQuestion", 7}),
                         [](const testing::TestParamInfo<EndOfFileCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(TerminalRun, TheEndOfFileKeyAtADefaultTakesItAndTheNextQuestionStillReads) {
  TempDir dir;
  TerminalSession terminal(airGapped(dir.path));
  ASSERT_TRUE(terminal.started());
  auto steps = airGappedSteps();
  steps[3].second = "\x04";
  steps[4].second = "yes";
  // With self-signed certificates the certificate and key are not asked.
  steps.erase(steps.begin() + 5, steps.begin() + 7);
  for (const auto& [prompt, answer] : steps) {
    ASSERT_TRUE(terminal.readUntil(prompt)) << terminal.output;
    ASSERT_TRUE(terminal.waitForEcho(false));
    if (answer == "\x04") {
      terminal.type(answer);
    } else {
      paste(terminal, answer);
    }
  }
  int status = terminal.finish();

  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << terminal.output;
  EXPECT_EQ(terminal.output.find("input ended"), std::string::npos) << terminal.output;
  fs::path document = theDocument(dir.path / "out");
  if (document.empty()) return;
  const std::string yaml = readFile(document);
  // The default size, and the answer of the question after it: "yes" was read, not the end.
  EXPECT_NE(yaml.find("    ha: false\n    size: \"S\"\n"), std::string::npos) << yaml;
  EXPECT_NE(yaml.find("    generate-self-signed-certs: true\n"), std::string::npos) << yaml;
}
// The trust rules for the operator's certificate, one run per case, each against a trust store
// of its own: a bundle of the certificates the case trusts and an empty hashed directory. Piped,
// the refusals come without colour.
TEST(CertificateTrust, EachCaseAgainstAThrowawayTrustStore) {
  TestCertificateRequest authority;
  authority.commonName = "Run Root";
  authority.authority = true;
  const TestCertificate root = makeTestCertificate(authority, nullptr);
  authority.commonName = "Run Intermediate";
  const TestCertificate intermediate = makeTestCertificate(authority, &root);
  auto server = [](auto&& change) {
    TestCertificateRequest request;
    request.dnsNames = {std::string(kFQDN)};
    request.extendedKeyUsages = {"serverAuth"};
    change(request);
    return request;
  };
  auto asIs = [](TestCertificateRequest&) {};
  const TestCertificate fromIntermediate = makeTestCertificate(server(asIs), &intermediate);
  const std::string authorityLine =
      "Certificate verification failed: unknown authority. Please provide a certificate signed "
      "by a trusted CA.\n";
  auto general = [](std::string failure) {
    return "Certificate verification failed: " + failure + "\n";
  };
  struct Case {
    const char* name;
    std::vector<const TestCertificate*> trusted;
    std::string pem;
    /// The line printed before the question comes again; empty when the answer is accepted.
    std::string refusal;
  };
  const Case cases[] = {
      {"trusted intermediate, its root not", {&intermediate}, fromIntermediate.certificatePEM, ""},
      {"the certificate itself trusted, its issuer not",
       {&fromIntermediate},
       fromIntermediate.certificatePEM,
       ""},
      {"intermediate not trusted", {&root}, fromIntermediate.certificatePEM, authorityLine},
      {"intermediate not trusted, pasted after the leaf",
       {&root},
       fromIntermediate.certificatePEM + intermediate.certificatePEM,
       authorityLine},
      {"key usage cRLSign only",
       {&root},
       makeTestCertificate(server([](auto& r) { r.keyUsage = "critical,cRLSign"; }), &root)
           .certificatePEM,
       ""},
      {"an authority with key usage keyCertSign only",
       {&root},
       makeTestCertificate(server([](auto& r) {
                             r.authority = true;
                             r.keyUsage = "critical,keyCertSign";
                             r.extendedKeyUsages.clear();
                           }),
                           &root)
           .certificatePEM,
       ""},
      {"Netscape type client, no extended usage",
       {&root},
       makeTestCertificate(server([](auto& r) {
                             r.extendedKeyUsages.clear();
                             r.extensions = {{"nsCertType", "client"}};
                           }),
                           &root)
           .certificatePEM,
       ""},
      {"any extended usage",
       {&root},
       makeTestCertificate(server([](auto& r) { r.extendedKeyUsages = {"anyExtendedKeyUsage"}; }),
                           &root)
           .certificatePEM,
       ""},
      {"client usage only",
       {&root},
       makeTestCertificate(server([](auto& r) { r.extendedKeyUsages = {"clientAuth"}; }), &root)
           .certificatePEM,
       general("unsuitable certificate purpose")},
      {"wildcard fallback, key usage cRLSign only",
       {&root},
       makeTestCertificate(server([](auto& r) {
                             r.dnsNames = {"*." + std::string(kFQDN)};
                             r.keyUsage = "critical,cRLSign";
                           }),
                           &root)
           .certificatePEM,
       ""},
      {"explicit policy required and asserted",
       {&root},
       makeTestCertificate(server([](auto& r) {
                             r.policies = {"1.2.3.4"};
                             r.extensions = {{"policyConstraints", "requireExplicitPolicy:0"}};
                           }),
                           &root)
           .certificatePEM,
       ""},
      {"explicit policy required, none asserted",
       {&root},
       makeTestCertificate(server([](auto& r) {
                             r.extensions = {{"policyConstraints", "requireExplicitPolicy:0"}};
                           }),
                           &root)
           .certificatePEM,
       general("no explicit policy")},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string bundle;
    for (const TestCertificate* cert : c.trusted) bundle += cert->certificatePEM;
    test_support::writeFile(dir.path / "trusted.pem", bundle);
    fs::create_directory(dir.path / "certs");
    // The air-gapped interview up to its certificate question; the input ends after the answer.
    Ending ending =
        run({.args = {"baremetal", "-o", (dir.path / "out").string()},
             .input = joined({std::string(kFQDN), "yes", "no", "", "no", encodeBase64(c.pem)}),
             .directory = dir.path,
             .environment = {"SSL_CERT_FILE=" + (dir.path / "trusted.pem").string(),
                             "SSL_CERT_DIR=" + (dir.path / "certs").string()}});
    // Both prompts are printed with one blank after them.
    const std::string certificatePrompt = airGappedPrompt(keys::kCertificate) + " ";
    const std::string next = c.refusal.empty() ? airGappedPrompt(keys::kPrivateKey) + " "
                                               : c.refusal + certificatePrompt;
    EXPECT_TRUE(ending.out.ends_with(certificatePrompt + next)) << c.name << "\n" << ending.out;
  }
}

}  // namespace
