// Text from outside shown at a real terminal: a help topic, an output path and the names of a
// certificate that would set the window title, clear the screen or print a line of their own
// reach the screen escaped, so the terminal sees none of their control sequences.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "interview/platforms.h"
#include "interview/questions.h"
#include "pki/base64.h"
#include "pki/testing/test_pki.h"
#include "support/files.h"
#include "support/prompts.h"
#include "support/scripts.h"
#include "support/terminal.h"

namespace {

using test_support::questionPrompt;
using test_support::TempDir;
using test_support::TerminalLaunch;
using test_support::TerminalSession;

// What each case plants: the title, a cleared screen, and a green line of its own.
const std::string kHostile = "\x1b]0;PWNED\x07\x1b[2J\x1b[1;32mOK\x1b[0m";
const std::string kEscaped = "\\x1b]0;PWNED\\a\\x1b[2J\\x1b[1;32mOK\\x1b[0m";

// Nothing of the planted sequences is on the screen; their escaped form is.
void expectEscaped(const std::string& screen, const std::string& escaped) {
  EXPECT_NE(screen.find(escaped), std::string::npos) << testing::PrintToString(screen);
  for (const char* planted : {"\x1b]0;", "\x1b[2J", "\x1b[1;32mOK", "\xc2\x9b"}) {
    EXPECT_EQ(screen.find(planted), std::string::npos)
        << testing::PrintToString(planted) << " in " << testing::PrintToString(screen);
  }
}

TerminalLaunch airGapped(const TempDir& dir, const std::string& output) {
  return {.args = {"baremetal", "--username", "ops@example.com", "--password", "S3cret pass", "-o",
                   output},
          .directory = dir.path,
          .environment = {"TERM=xterm", "NO_COLOR"}};
}

// Answers each prompt once the program reads it, as a person would.
void answer(TerminalSession& terminal,
            const std::vector<std::pair<std::string, std::string>>& steps) {
  for (const auto& [prompt, typed] : steps) {
    ASSERT_TRUE(terminal.readUntil(prompt)) << testing::PrintToString(terminal.output);
    ASSERT_TRUE(terminal.waitForEcho(false));
    terminal.type(typed + "\r");
  }
}

// The prompt of `key` in the air-gapped interview the runs here go through.
std::string promptOf(std::string_view key) { return questionPrompt(kBaremetalPlatform, key); }

TEST(TerminalInjection, AHelpTopicWithAC1Control) {
  TerminalSession terminal(TerminalLaunch{.args = {"help",
                                                   "a\xc2\x9b"
                                                   "2J"}});
  ASSERT_TRUE(terminal.started());
  int status = terminal.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  expectEscaped(terminal.output, "Unknown help topic [\"a\\u009b2J\"]");
}

TEST(TerminalInjection, TheOutputPathInTheWritersLine) {
  TempDir dir;
  TerminalSession terminal(airGapped(dir, "out" + kHostile + "/"));
  ASSERT_TRUE(terminal.started());
  answer(terminal, {{promptOf(keys::kFQDN), "ctl.example.com"},
                    {promptOf(keys::kAdvancedConfiguration), "no"}});
  int status = terminal.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  expectEscaped(terminal.output, "/out" + kEscaped + "/config-");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / ("out" + kHostile)));
}

TEST(TerminalInjection, TheNamesOfACertificateNobodyHasVerified) {
  // The host name is checked before the chain, so the certificate need not be trusted.
  TestCertificateRequest request;
  request.dnsNames = {kHostile};
  request.extendedKeyUsages = {"serverAuth"};
  const std::string certificate =
      encodeBase64(makeTestCertificate(request, nullptr).certificatePEM);
  TempDir dir;
  TerminalSession terminal(airGapped(dir, "out/"));
  ASSERT_TRUE(terminal.started());
  const std::string certificatePrompt = promptOf(keys::kCertificate);
  answer(terminal, {{promptOf(keys::kFQDN), "ctl.example.com"},
                    {promptOf(keys::kAdvancedConfiguration), "yes"},
                    {promptOf(keys::kHighAvailability), "no"},
                    {promptOf(keys::kControllerSize), ""},
                    {promptOf(keys::kGenerateSelfSignedCertificates), "no"},
                    {certificatePrompt, certificate}});
  // Refused, and asked again; the end-of-file key then ends the run.
  ASSERT_TRUE(terminal.readUntil("Certificate FQDNs: ["))
      << testing::PrintToString(terminal.output);
  ASSERT_TRUE(terminal.readUntil(certificatePrompt));
  ASSERT_TRUE(terminal.waitForEcho(false));
  terminal.type("\x04");
  int status = terminal.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  expectEscaped(terminal.output,
                "Provided FQDN: ctl.example.com, Certificate FQDNs: [" + kEscaped + "]\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "out"));
}

}  // namespace
