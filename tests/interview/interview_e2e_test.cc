// The three interviews through the built program: answers piped in, the transcript of both
// output streams and the written document compared byte for byte with the golden files, and one
// run on a real pseudo-terminal. (The end of input at every line of a script is a fault test.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/golden.h"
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
using test_support::onScreen;
using test_support::readFile;
using test_support::run;
using test_support::Script;
using test_support::scriptPlaceholders;
using test_support::TempDir;
using test_support::TerminalSession;
using test_support::testdata;
using test_support::testdataPath;
using test_support::trustTestRoot;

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

  const std::string fqdnPrompt =
      "Provide a fully qualified domain name (FQDN) for the controller : ";
  const std::string namePrompt = "Provide the ops console user name :  (e.g., admin@example.com): ";
  const std::string passwordPrompt = "Provide the ops console user password : ";
  const std::string advancedPrompt = "Would you like to enable advanced configuration  (yes/no) : ";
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
  // The terminal echoes the other answers and turns every line feed into CR LF.
  EXPECT_EQ(transcript, fqdnPrompt + "ctl.example.com\r\n\r\n" + namePrompt +
                            "ops@example.com\r\n\r\n" + passwordPrompt + "\r\n\r\n" +
                            advancedPrompt + "no\r\n\r\n" + onScreen(successLine(document)));
  const std::string yaml = readFile(document);
  EXPECT_NE(yaml.find("      user: \"ops@example.com\"\n"
                      "      password: \"aHVudGVyMiBzZWNyZXQ=\"\n"),
            std::string::npos)
      << yaml;
}

}  // namespace
