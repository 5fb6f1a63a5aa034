// Keys sent at the awkward moments of a run at a real terminal: while the program is busy between
// two questions, and the instant a password's prompt appears. The system calls that open those
// windows are held up by strace's fault injection, so each window is wide and certain.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "support/wait.h"

namespace {

using test_support::eventually;
using test_support::questionPrompt;
using test_support::TempDir;
using test_support::TerminalLaunch;
using test_support::TerminalSession;

constexpr char kStrace[] = "/usr/bin/strace";

// The prompt of `key` in the air-gapped interview both runs here start.
std::string promptOf(std::string_view key) { return questionPrompt(kBaremetalPlatform, key); }

// Whether the program that the tracer `tracer` runs is in the middle of opening a file under
// `directory`, as its system call and the path it names read from /proc.
bool heldOpening(pid_t tracer, const std::string& directory) {
  std::ifstream children("/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) +
                         "/children");
  pid_t program = 0;
  if (!(children >> program)) return false;
  std::ifstream call("/proc/" + std::to_string(program) + "/syscall");
  long number = -1;
  std::string where, path;
  if (!(call >> number >> where >> path) || number != SYS_openat) return false;
  std::ifstream memory("/proc/" + std::to_string(program) + "/mem", std::ios::binary);
  memory.seekg(static_cast<std::streamoff>(std::stoull(path, nullptr, 16)));
  std::string named;
  std::getline(memory, named, '\0');
  return memory && named.starts_with(directory + "/");
}

// Waits for `prompt`, then for the program to be reading, and types `keys`.
void answer(TerminalSession& terminal, const std::string& prompt, const std::string& keys) {
  ASSERT_TRUE(terminal.readUntil(prompt)) << testing::PrintToString(terminal.output);
  ASSERT_TRUE(terminal.waitForEcho(false));
  terminal.type(keys);
}

TEST(TypedAhead, AKeyPastedWhileTheCertificateIsCheckedIsNeverShown) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const TestTrust& trust = testTrust();
  const std::string certificate = encodeBase64(trust.trustedServer.certificatePEM);
  TempDir dir;
  // Opening a file of the trust store takes a second and a half: the check of the certificate,
  // between two questions, is held up that long.
  std::vector<std::string> strace = {
      kStrace,        "-f",        "-qq",
      "-o",           "/dev/null", "-e",
      "trace=openat", "-e",        "inject=openat:delay_enter=1500000"};
  for (const auto& entry : std::filesystem::directory_iterator(std::getenv("SSL_CERT_DIR"))) {
    strace.insert(strace.end(), {"-P", entry.path().string()});
  }
  TerminalSession terminal(
      TerminalLaunch{.args = {"baremetal", "-o", (dir.path / "out").string() + "/"},
                     .directory = dir.path,
                     .environment = {"TERM=xterm", "NO_COLOR"},
                     .wrapper = strace});
  ASSERT_TRUE(terminal.started());
  answer(terminal, promptOf(keys::kFQDN), std::string(kTrustedServerName) + "\r");
  answer(terminal, promptOf(keys::kAdvancedConfiguration), "yes\r");
  answer(terminal, promptOf(keys::kHighAvailability), "no\r");
  answer(terminal, promptOf(keys::kControllerSize), "\r");
  answer(terminal, promptOf(keys::kGenerateSelfSignedCertificates), "no\r");
  answer(terminal, promptOf(keys::kCertificate), certificate + "\r");
  auto entered = std::chrono::steady_clock::now();
  // The certificate has been read and its check is waiting for the file.
  ASSERT_TRUE(eventually([&] { return heldOpening(terminal.pid(), std::getenv("SSL_CERT_DIR")); }))
      << "the check never opened the trust store";
  const std::string key = "MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7TYPED-AHEAD";
  terminal.type(key);
  ASSERT_TRUE(terminal.readUntil(promptOf(keys::kPrivateKey)))
      << testing::PrintToString(terminal.output);
  EXPECT_GE(std::chrono::steady_clock::now() - entered, std::chrono::seconds(1))
      << "the check was not held up: the window was not tried";
  terminal.type("\r");
  ASSERT_TRUE(terminal.readUntil(promptOf(keys::kPrivateKey)));
  terminal.drain();
  // The interrupt key reaches the program; strace, which holds its own fatal signals blocked
  // while it traces, ends with it.
  terminal.type("\x03");
  EXPECT_NE(terminal.finish(), -1);
  EXPECT_EQ(terminal.output.find("TYPED-AHEAD"), std::string::npos)
      << testing::PrintToString(terminal.output);
  EXPECT_EQ(terminal.output.find("MIIEvQ"), std::string::npos);
}

TEST(TypedAhead, APasswordSentTheInstantItsPromptAppearsIsTaken) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  // Every change of the terminal's settings takes a tenth of a second: a password prompt written
  // before its mode is on leaves that long for keys to be flushed with the type-ahead.
  TerminalSession terminal(
      TerminalLaunch{.args = {"baremetal", "-u", "-o", (dir.path / "out").string() + "/"},
                     .directory = dir.path,
                     .environment = {"TERM=xterm", "NO_COLOR"},
                     .wrapper = {kStrace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=ioctl", "-e",
                                 "inject=ioctl:delay_enter=100000"}});
  ASSERT_TRUE(terminal.started());
  answer(terminal, promptOf(keys::kFQDN), "ctl.example.com\r");
  answer(terminal, promptOf(keys::kSuperUserName), "ops@example.com\r");
  const std::string prompt = promptOf(keys::kSuperUserPassword);
  ASSERT_TRUE(terminal.readUntil(prompt)) << testing::PrintToString(terminal.output);
  // No wait for the mode: sent as a script driving the terminal would.
  terminal.type("Instant-pw\r");
  // The next question comes only once the password has been taken.
  ASSERT_TRUE(terminal.readUntil(promptOf(keys::kAdvancedConfiguration)))
      << testing::PrintToString(terminal.output);
  terminal.type("\x03");
  EXPECT_NE(terminal.finish(), -1);
  EXPECT_EQ(terminal.output.find("Instant-pw"), std::string::npos);
}

}  // namespace
