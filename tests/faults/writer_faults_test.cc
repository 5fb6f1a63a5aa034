// The writer refused by the system: a directory it cannot create and a file it cannot create
// (found before the first question), a file that takes no more bytes (RLIMIT_FSIZE), and SIGTERM
// at each system call of the write. Each ends with one failure line and status 2 (or the signal),
// leaves nothing partial, and leaves an existing document of the same name as it was.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "output/document_path.h"
#include "support/files.h"
#include "support/run.h"
#include "support/scripts.h"
#include "support/wait.h"

namespace {

namespace fs = std::filesystem;
using test_support::answers;
using test_support::commandLine;
using test_support::Ending;
using test_support::eventually;
using test_support::everythingUnder;
using test_support::expectedDocument;
using test_support::joined;
using test_support::kProgram;
using test_support::Launch;
using test_support::occurrences;
using test_support::readFile;
using test_support::run;
using test_support::Script;
using test_support::script;
using test_support::TempDir;

// Permission bits refuse nothing to root, whose two capabilities override them. A test running as
// root runs the program without them, dropped from the bounding set so that exec cannot give them
// back; the owner bits of the test's directories then apply to it as to anyone.
void withoutPermissionOverride() {
  if (geteuid() != 0) return;
  for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) _exit(125);
  }
}

// Documents for every second of the next minute, so that whatever second the run names its
// document after, a document of that name is already there. Returns each path's content.
std::map<fs::path, std::string> placeExistingDocuments(const fs::path& directory) {
  std::map<fs::path, std::string> documents;
  std::time_t now = std::time(nullptr);
  for (std::time_t second = now - 1; second <= now + 60; ++second) {
    fs::path path = directory / ("config-" + documentTimestamp(second) + ".yaml");
    std::string content = "existing document of " + documentTimestamp(second) + "\n";
    std::ofstream(path) << content;
    documents[path] = content;
  }
  return documents;
}

void expectUntouched(const fs::path& directory, const std::map<fs::path, std::string>& documents) {
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(directory)) {
    ++files;
    auto expected = documents.find(entry.path());
    if (expected == documents.end()) {
      ADD_FAILURE() << "left behind: " << entry.path();
      continue;
    }
    EXPECT_EQ(readFile(entry.path()), expected->second) << entry.path();
  }
  EXPECT_EQ(files, documents.size());
}

// Standard output ends with the one failure line, which starts with `label`. (After the last
// question it follows that question on the same line: the answer's line feed is the terminal's
// echo.)
void expectOneFailureLine(const Ending& ending, std::string_view label) {
  EXPECT_EQ(ending.status, 2);
  size_t at = ending.out.find(label);
  ASSERT_NE(at, std::string::npos) << ending.out;
  std::string line = ending.out.substr(at);
  EXPECT_TRUE(line.ends_with("\n")) << line;
  EXPECT_EQ(occurrences(line, "\n"), 1u) << line;
  EXPECT_EQ(occurrences(ending.out, "Error "), 1u) << ending.out;
  EXPECT_EQ(ending.out.find("generated successfully"), std::string::npos);
  EXPECT_EQ(ending.err.find("Sanitizer"), std::string::npos) << ending.err;
}

Ending runDeclinedBaremetal(const fs::path& directory, const std::string& output,
                            std::function<void()> beforeExec) {
  const Script& s = script("baremetal_declined");
  return run({.args = commandLine(s, output),
              .input = joined(answers(s)),
              .directory = directory,
              .beforeExec = std::move(beforeExec)});
}

TEST(WriterFaults, DirectoryThatCannotBeCreated) {
  TempDir dir;
  const fs::path locked = dir.path / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms(0555));
  Ending ending = runDeclinedBaremetal(dir.path, (locked / "new" / "deeper").string(),
                                       withoutPermissionOverride);
  expectOneFailureLine(ending, "Error creating directory:");
  EXPECT_NE(ending.out.find((locked / "new").string()), std::string::npos) << ending.out;
  EXPECT_TRUE(everythingUnder(locked).empty());
}

TEST(WriterFaults, FileThatCannotBeCreated) {
  TempDir dir;
  const fs::path out = dir.path / "out";
  fs::create_directory(out);
  std::map<fs::path, std::string> existing = placeExistingDocuments(out);
  fs::permissions(out, fs::perms(0555));
  Ending ending = runDeclinedBaremetal(dir.path, out.string(), withoutPermissionOverride);
  expectOneFailureLine(ending, "Error creating file:");
  expectUntouched(out, existing);
}

TEST(WriterFaults, FileThatTakesNoMoreBytes) {
  TempDir dir;
  const fs::path out = dir.path / "out";
  fs::create_directory(out);
  std::map<fs::path, std::string> existing = placeExistingDocuments(out);
  // Well below the size of the document, well above that of the existing ones.
  const rlim_t limit = 1024;
  ASSERT_GT(expectedDocument(script("baremetal_declined"), out.string()).size(), 2 * limit);
  Ending ending = runDeclinedBaremetal(dir.path, out.string(), [limit] {
    rlimit small = {limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(125);
  });
  EXPECT_EQ(ending.signal, 0) << "ended by signal " << ending.signal;
  expectOneFailureLine(ending, "Error executing template:");
  expectUntouched(out, existing);
}

constexpr char kStrace[] = "/usr/bin/strace";

// The system calls of the write, from the creation of the temporary file to the flush of the
// directory after the rename.
constexpr char kWriteCalls[] = "openat,fchmod,write,fsync,close,renameat";

// One system call of a traced run: its name and which call of that name it was (from 1).
struct Call {
  std::string name;
  int occurrence = 0;
};

// The write's calls in the strace log of a successful run: the calls from the temporary file's
// openat to the fsync that follows the rename.
std::vector<Call> writeCalls(const std::string& log) {
  std::map<std::string, int> seen;
  std::vector<Call> calls;
  std::istringstream lines(log);
  bool renamed = false;
  for (std::string line; std::getline(lines, line);) {
    size_t paren = line.find('(');
    if (paren == std::string::npos) continue;
    std::string name = line.substr(0, paren);
    int occurrence = ++seen[name];
    if (calls.empty() && !(name == "openat" && line.find(".setupsmith-") != std::string::npos)) {
      continue;
    }
    calls.push_back({name, occurrence});
    if (name == "renameat") renamed = true;
    if (renamed && name == "fsync") break;
  }
  return calls;
}

Launch traced(const fs::path& directory, const fs::path& out, std::vector<std::string> strace) {
  const Script& s = script("baremetal_declined");
  strace.push_back(kProgram);
  for (std::string& word : commandLine(s, out.string())) strace.push_back(std::move(word));
  // The leak checker of a sanitized build cannot work under a tracer; the other checks can.
  return {.args = std::move(strace),
          .input = joined(answers(s)),
          .directory = directory,
          .environment = {"LSAN_OPTIONS=detect_leaks=0"},
          .program = kStrace};
}

TEST(WriterFaults, TerminatedAtEachSystemCallOfTheWrite) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  const fs::path out = dir.path / "out";
  fs::create_directory(out);
  const fs::path log = dir.path / "calls.log";
  Ending plain = run(traced(
      dir.path, out, {"-qq", "-o", log.string(), "-e", std::string("trace=") + kWriteCalls}));
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  std::vector<Call> calls = writeCalls(readFile(log));
  std::vector<std::string> names;
  for (const Call& call : calls) names.push_back(call.name);
  ASSERT_EQ(names, (std::vector<std::string>{"openat", "fchmod", "write", "fsync", "close",
                                             "renameat", "fsync"}))
      << readFile(log);
  fs::remove_all(out);

  const std::string document = expectedDocument(script("baremetal_declined"), out.string());
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name + " #" + std::to_string(call.occurrence));
    fs::create_directory(out);
    std::map<fs::path, std::string> existing = placeExistingDocuments(out);
    Ending ending = run(traced(
        dir.path, out,
        {"-qq", "-o", "/dev/null", "-e", "trace=" + call.name, "-e",
         "inject=" + call.name + ":signal=SIGTERM:when=" + std::to_string(call.occurrence)}));
    EXPECT_EQ(ending.signal, SIGTERM) << ending.out << ending.err;
    if (call.name != "renameat" && !(call.name == "fsync" && &call == &calls.back())) {
      // Before the rename the run stops with the old document in place.
      expectUntouched(out, existing);
    } else {
      // The rename had begun, and finishes: the new document is whole, nothing else is left.
      size_t replaced = 0;
      for (const auto& entry : fs::directory_iterator(out)) {
        auto old = existing.find(entry.path());
        ASSERT_NE(old, existing.end()) << "left behind: " << entry.path();
        if (readFile(entry.path()) == old->second) continue;
        ++replaced;
        EXPECT_EQ(readFile(entry.path()), document);
      }
      EXPECT_EQ(replaced, 1u);
    }
    fs::remove_all(out);
  }
}

// Every system call of the program in an strace log, in order, each with its occurrence.
std::vector<Call> allCalls(const std::string& log) {
  std::map<std::string, int> seen;
  std::vector<Call> calls;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    size_t paren = line.find('(');
    if (paren == std::string::npos || line.starts_with("---") || line.starts_with("+++")) continue;
    std::string name = line.substr(0, paren);
    calls.push_back({name, ++seen[name]});
  }
  return calls;
}

// SIGKILL just after each directory is made (strace delivers an injected signal as the call it
// is injected at starts, so at the call after mkdirat): the process that takes the directories
// back, started before the first, removes them all.
TEST(WriterFaults, KilledJustAfterADirectoryIsMadeLeavesNothing) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  const fs::path made = dir.path / "made";
  const std::string output = (made / "in" / "turn").string() + "/";
  const fs::path log = dir.path / "calls.log";
  Ending plain = run(traced(dir.path, output, {"-qq", "-o", log.string()}));
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  fs::remove_all(made);
  std::vector<Call> calls = allCalls(readFile(log));
  std::vector<Call> afterMkdir;
  for (size_t i = 0; i + 1 < calls.size(); ++i) {
    if (calls[i].name == "mkdirat" || calls[i].name == "mkdir") afterMkdir.push_back(calls[i + 1]);
  }
  ASSERT_EQ(afterMkdir.size(), 3u) << readFile(log);
  for (const Call& call : afterMkdir) {
    SCOPED_TRACE(call.name + " #" + std::to_string(call.occurrence));
    Ending ending = run(traced(
        dir.path, output,
        {"-qq", "-o", "/dev/null", "-e", "trace=" + call.name, "-e",
         "inject=" + call.name + ":signal=SIGKILL:when=" + std::to_string(call.occurrence)}));
    EXPECT_EQ(ending.signal, SIGKILL) << ending.out << ending.err;
    EXPECT_TRUE(eventually([&] { return !fs::exists(made); })) << "left behind";
    fs::remove_all(made);
  }
}

// A file system that refuses RENAME_NOREPLACE (EINVAL) gets each directory made under its own
// name straight away: as private as the others, and nothing left under a temporary name.
TEST(WriterFaults, DirectoriesAreMadeWhereRenamingWithoutReplacingIsRefused) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  const fs::path made = dir.path / "made";
  const std::string output = (made / "in" / "turn").string() + "/";
  Ending ending = run(traced(
      dir.path, output,
      {"-qq", "-o", "/dev/null", "-e", "trace=renameat2", "-e", "inject=renameat2:error=EINVAL"}));
  ASSERT_EQ(ending.status, 0) << ending.out << ending.err;
  const mode_t mask = umask(0);
  umask(mask);
  const mode_t expected = ((0777 & ~mask) | 0700) & ~mode_t{0022};
  // The two directories below `made` and the document: no temporary name is left.
  std::vector<fs::path> paths = everythingUnder(made);
  std::sort(paths.begin(), paths.end());
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0], made / "in");
  EXPECT_EQ(paths[1], made / "in" / "turn");
  EXPECT_TRUE(paths[2].filename().string().starts_with("config-")) << paths[2];
  for (const fs::path& directory : {made, made / "in", made / "in" / "turn"}) {
    struct stat status;
    ASSERT_EQ(lstat(directory.c_str(), &status), 0) << directory;
    EXPECT_TRUE(S_ISDIR(status.st_mode)) << directory;
    EXPECT_EQ(status.st_mode & 07777, expected) << directory;
  }
}

}  // namespace
