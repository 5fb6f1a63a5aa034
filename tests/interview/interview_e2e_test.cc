// The three interviews through the built program: answers piped in, the transcript of both
// output streams and the written document compared byte for byte with the expected files, the
// end of input at every line of a script, and one run on a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "interview/testing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using interview_testing::readFile;
using interview_testing::replaceAll;
using interview_testing::TempDir;
using interview_testing::testCertificates;
using interview_testing::testdata;

constexpr char kInputEnded[] =
    "setupsmith: input ended before the interview was complete; no file was written\n";

struct Outcome {
  int status = -1;
  // Standard output, and standard error too when they share one pipe.
  std::string output;
  // Standard error when it has a pipe of its own.
  std::string errors;
};

// The environment of this process, with the test root as the only trusted authority.
std::vector<std::string> childEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with("SSL_CERT_FILE=") || entry.starts_with("SSL_CERT_DIR=")) continue;
    env.emplace_back(entry);
  }
  env.push_back("SSL_CERT_FILE=" + testCertificates().caFile);
  env.push_back("SSL_CERT_DIR=" + testCertificates().caDir);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Runs the program with `args` in `directory`, `input` piped to its standard input. With
// `sharedPipe` both output streams go to one pipe, so their interleaving is kept.
Outcome run(const std::vector<std::string>& args, const std::string& input,
            const fs::path& directory, bool sharedPipe = true) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> argv = {SETUPSMITH_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = childEnvironment();
  std::vector<char*> argp = pointers(argv), envp = pointers(env);

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(sharedPipe ? out[1] : err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(directory.c_str()) != 0) _exit(127);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Every script is far smaller than a pipe's buffer, so writing it all first cannot block.
  signal(SIGPIPE, SIG_IGN);
  for (size_t done = 0; done < input.size();) {
    ssize_t n = write(in[1], input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(in[1]);

  Outcome outcome;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&outcome.output, &outcome.errors};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, 20000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// The files in `directory`; none when it does not exist.
std::vector<fs::path> filesIn(const fs::path& directory) {
  std::vector<fs::path> files;
  if (!fs::exists(directory)) return files;
  for (const auto& entry : fs::directory_iterator(directory)) files.push_back(entry.path());
  return files;
}

std::string successLine(const fs::path& document) {
  return "\x1b[1;32mConfiguration YAML file generated successfully at '" + document.string() +
         "'!\x1b[0m\n";
}

// The single document written to `directory`, checked for its name: "config-" and the UTC
// timestamp ("05-March-2025-17:04:09").
fs::path theDocument(const fs::path& directory) {
  std::vector<fs::path> files = filesIn(directory);
  if (files.size() != 1) {
    ADD_FAILURE() << files.size() << " files in " << directory;
    return {};
  }
  static const std::regex name(
      R"(config-\d\d-(January|February|March|April|May|June|July|August|September|October|November|December)-\d{4}-\d\d:\d\d:\d\d\.yaml)");
  EXPECT_TRUE(std::regex_match(files[0].filename().string(), name)) << files[0];
  return files[0];
}

struct Case {
  const char* script;
  std::vector<std::string> args;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.script; }

const std::vector<std::string> kFlagUser = {"--username", "ops@example.com", "--password",
                                            "S3cret pass"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

class InterviewRun : public testing::TestWithParam<Case> {};

TEST_P(InterviewRun, TranscriptAndDocumentAreExactlyAsExpected) {
  const Case& c = GetParam();
  TempDir dir;
  const fs::path out = dir.path / "out";
  Outcome outcome = run(with(c.args, {"-o", out.string()}),
                        testdata(std::string(c.script) + ".answers"), dir.path);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  fs::path document = theDocument(out);
  if (document.empty()) return;
  EXPECT_EQ(outcome.output, testdata(std::string(c.script) + ".txt") + successLine(document));
  EXPECT_EQ(readFile(document),
            replaceAll(testdata(std::string(c.script) + ".yaml"), "@ARCHIVE@", out.string()));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, InterviewRun,
    testing::Values(Case{"eks_full", with({"eks"}, kFlagUser)},
                    Case{"eks_declined", with({"eks"}, kFlagUser)}, Case{"gke_full", {"gke", "-u"}},
                    Case{"gke_declined", with({"gke"}, kFlagUser)},
                    Case{"baremetal_full", with({"baremetal"}, kFlagUser)},
                    Case{"baremetal_declined", with({"baremetal"}, kFlagUser)}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.script); });

class InputEndsEarly : public testing::TestWithParam<Case> {};

// Cut after each of its lines but the last, a script ends the run with status 2, the message on
// standard error and no document, whichever question was waiting.
TEST_P(InputEndsEarly, EveryCutEndsWithStatus2AndNoDocument) {
  const Case& c = GetParam();
  const std::string script = testdata(std::string(c.script) + ".answers");
  TempDir dir;
  const fs::path out = dir.path / "out";
  for (size_t end = script.find('\n'); end + 1 < script.size(); end = script.find('\n', end + 1)) {
    const std::string cut = script.substr(0, end + 1);
    SCOPED_TRACE("after line " + std::to_string(std::count(cut.begin(), cut.end(), '\n')));
    Outcome outcome = run(with(c.args, {"-o", out.string()}), cut, dir.path, /*sharedPipe=*/false);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.errors.ends_with(kInputEnded)) << outcome.errors;
    EXPECT_EQ(outcome.output.find(kInputEnded), std::string::npos);
    EXPECT_TRUE(filesIn(out).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, InputEndsEarly,
                         testing::Values(Case{"eks_full", with({"eks"}, kFlagUser)},
                                         Case{"gke_full", {"gke", "-u"}},
                                         Case{"baremetal_full", with({"baremetal"}, kFlagUser)}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.script);
                         });

// Reads from the terminal's controlling side until `text` has arrived, or the child is gone, or
// ten seconds have passed. Returns false unless `text` arrived.
bool readUntil(int master, std::string& transcript, std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (transcript.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd fd = {master, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[1024];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    transcript.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// Waits until the program has switched echo off on its terminal.
bool waitForEchoOff(int master) {
  for (int i = 0; i < 1000; ++i) {
    termios settings;
    if (tcgetattr(master, &settings) == 0 && (settings.c_lflag & ECHO) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(TerminalRun, CustomSuperUserTypesThePasswordWithEchoOff) {
  TempDir dir;
  const fs::path out = dir.path / "out";
  std::vector<std::string> argv = {SETUPSMITH_PROGRAM, "baremetal", "-u", "-o", out.string()};
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with("NO_COLOR=") || entry.starts_with("TERM=")) continue;
    env.emplace_back(entry);
  }
  env.push_back("TERM=xterm");
  std::vector<char*> argp = pointers(argv), envp = pointers(env);

  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.path.c_str()) != 0) _exit(127);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }

  const std::string fqdnPrompt =
      "Provide a fully qualified domain name (FQDN) for the controller : ";
  const std::string namePrompt = "Provide the ops console user name :  (e.g., admin@example.com): ";
  const std::string passwordPrompt = "Provide the ops console user password : ";
  const std::string advancedPrompt = "Would you like to enable advanced configuration  (yes/no) : ";
  const std::string password = "hunter2 secret";
  std::string transcript;
  auto type = [&](const std::string& line) {
    ASSERT_EQ(write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  };
  ASSERT_TRUE(readUntil(master, transcript, fqdnPrompt)) << transcript;
  type("ctl.example.com\r");
  ASSERT_TRUE(readUntil(master, transcript, namePrompt)) << transcript;
  type("ops@example.com\r");
  ASSERT_TRUE(readUntil(master, transcript, passwordPrompt)) << transcript;
  ASSERT_TRUE(waitForEchoOff(master));
  type("  " + password + "\r");
  ASSERT_TRUE(readUntil(master, transcript, advancedPrompt)) << transcript;
  type("no\r");
  readUntil(master, transcript, "\x1b[0m\r\n");
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(transcript.find("hunter2"), std::string::npos) << transcript;
  fs::path document = theDocument(out);
  if (document.empty()) return;
  // The terminal echoes the other answers and turns every line feed into CR LF.
  EXPECT_EQ(transcript, fqdnPrompt + "ctl.example.com\r\n\r\n" + namePrompt +
                            "ops@example.com\r\n\r\n" + passwordPrompt + "\r\n\r\n" +
                            advancedPrompt + "no\r\n\r\n" +
                            replaceAll(successLine(document), "\n", "\r\n"));
  const std::string yaml = readFile(document);
  EXPECT_NE(yaml.find("      user: \"ops@example.com\"\n"
                      "      password: \"aHVudGVyMiBzZWNyZXQ=\"\n"),
            std::string::npos)
      << yaml;
}

}  // namespace
