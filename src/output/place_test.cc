// A document placed in its held location: its name and modes, what it replaces, the directories
// made for it, and the failures that leave the old document and nothing else behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "output/location.h"
#include "output/testing/output_fixture.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

using output_testing::hasList;
using output_testing::kBytes;
using output_testing::kGroupObj;
using output_testing::kMask;
using output_testing::kNoID;
using output_testing::kOther;
using output_testing::kOtherUser;
using output_testing::kStamp;
using output_testing::kUser;
using output_testing::kUserObj;
using output_testing::lineOf;
using output_testing::setList;
using output_testing::writing;
using test_support::readFile;
using test_support::writeFile;

// What `run` returns in a child process, where it may change what holds for the whole process.
std::string reportFromChild(const std::function<std::string()>& run) {
  // The pipe carries the child's report back. The parent reads until end of file, which comes only
  // once every write end is closed: its own copy straight after the fork, and the child's copy at
  // _exit.
  int pipeFDs[2];
  // Without a pipe the test records a failure and returns an empty report, which then fails the
  // caller's comparisons.
  if (pipe(pipeFDs) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return "";
  }
  // A failed fork leaves child at -1. The read loop is skipped by its `child > 0` test, and the
  // failure is reported only after the read end is closed.
  pid_t child = fork();
  // In the child, `run` may change limits, masks or handlers for the whole process. _exit ends the
  // child without running gtest's teardown or exit handlers in this copy of the runner.
  if (child == 0) {
    close(pipeFDs[0]);
    std::string report = run();
    // The report goes out in one write. If less is written, the parent sees a cut-off report and
    // its comparisons fail.
    ssize_t ignored = write(pipeFDs[1], report.data(), report.size());
    (void)ignored;
    _exit(0);
  }
  // If the parent kept its write end open, read would never return 0 and this loop would block for
  // good.
  close(pipeFDs[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; child > 0 && (n = read(pipeFDs[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, n);
  }
  close(pipeFDs[0]);
  if (child < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return "";
  }
  // Reaping the child also checks how it ended: a signal such as SIGXFSZ or SIGTERM that killed it
  // shows here as a failure, not just as an empty report.
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  return report;
}

class PlaceTest : public output_testing::OutputTest {};

// "new/dir/" is taken under root_, and both missing directories are made on the way.
TEST_F(PlaceTest, PlacesThePrivateDocumentInTheDirectoriesItMade) {
  WriteOutcome outcome = place("new/dir/");

  std::string directory = root_ + "/new/dir";
  std::string document = directory + "/config-" + kStamp + ".yaml";
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.path, document);
  EXPECT_EQ(lineOf(outcome),
            "Configuration YAML file generated successfully at '" + document + "'!\n");
  EXPECT_EQ(readFile(document), kBytes);
  // Only the document is listed, so no temporary file outlived the write.
  EXPECT_EQ(names(directory), std::set<std::string>{"config-" + kStamp + ".yaml"});

  struct stat status;
  ASSERT_EQ(stat(document.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u) << "the document holds passwords and a private key";
  ASSERT_EQ(stat(directory.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
  ASSERT_EQ(stat((root_ + "/new").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
}

// The document name is a symlink to `victim`. The rename replaces the link itself, so `victim`
// keeps its bytes.
TEST_F(PlaceTest, ReplacesAnExistingDocumentAndALinkWithoutFollowingIt) {
  std::string document = root_ + "/config-" + kStamp + ".yaml";
  std::string victim = root_ + "/victim";
  writeFile(victim, "precious\n");
  ASSERT_EQ(symlink(victim.c_str(), document.c_str()), 0);

  // Both "" and "." lead to root_ itself.
  ASSERT_TRUE(place("", "first document\n").ok());
  EXPECT_FALSE(fs::is_symlink(document));
  EXPECT_EQ(readFile(victim), "precious\n");

  // A second run in the same second replaces the first document.
  ASSERT_TRUE(place(".", "second document\n").ok());
  EXPECT_EQ(readFile(document), "second document\n");
  // Same owner, so the rename gets no EPERM: there is no numbered name and no leftover temporary
  // file.
  EXPECT_EQ(names(root_), (std::set<std::string>{"config-" + kStamp + ".yaml", "victim"}));
}

TEST_F(PlaceTest, FailuresGiveOneLineAndLeaveNothingBehind) {
  std::string existing = root_ + "/kept/config-" + kStamp + ".yaml";
  fs::create_directories(root_ + "/kept");
  writeFile(existing, "previous document\n");
  writeFile(root_ + "/notes", "a file, not a directory\n");
  // A directory at the document path makes the final rename fail with EISDIR. putInPlace reports
  // errno values other than EPERM as a kFile "rename" failure.
  fs::create_directories(root_ + "/busy/config-" + kStamp + ".yaml");

  // For each case: the output argument, the start of its expected line, and the directory whose
  // entries must be unchanged afterwards.
  struct Case {
    std::string output;
    std::string line;
    std::string checkedDirectory;
  } cases[] = {
      {"notes", "Error creating directory: mkdir " + root_ + "/notes: Not a directory\n", root_},
      {"notes/deeper/", "Error creating directory: mkdir " + root_ + "/notes: Not a directory\n",
       root_},
      // The kernel refuses new files there, even to root.
      {"/proc/config.yaml", "Error creating file: create a file in /proc: ", "/proc"},
      // A directory stands at the document path.
      {"busy/",
       "Error creating file: rename " + root_ + "/busy/config-" + kStamp +
           ".yaml: Is a directory\n",
       root_ + "/busy"},
  };
  // /proc's numbered entries are the processes that come and go meanwhile; the rest stay put.
  auto stableNames = [](const std::string& directory) {
    // /proc holds pid directories that come and go. Dropping all-digit names keeps the comparison
    // stable.
    std::set<std::string> all = names(directory);
    std::erase_if(all, [](const std::string& name) {
      return name.find_first_not_of("0123456789") == std::string::npos;
    });
    return all;
  };
  for (const Case& c : cases) {
    std::set<std::string> before = stableNames(c.checkedDirectory);
    WriteOutcome outcome = place(c.output);
    EXPECT_FALSE(outcome.ok()) << c.output;
    // The /proc case ends at ": " because its system reason may vary, so only the prefix is
    // compared.
    EXPECT_EQ(lineOf(outcome).substr(0, c.line.size()), c.line) << c.output;
    // The line is one line when its first line feed is its last character.
    EXPECT_EQ(lineOf(outcome).find('\n'), lineOf(outcome).size() - 1)
        << "one line: " << lineOf(outcome);
    // An unchanged listing means no failure left behind a directory it made or a temporary file.
    EXPECT_EQ(stableNames(c.checkedDirectory), before) << c.output;
  }
  EXPECT_EQ(readFile(existing), "previous document\n");

  // mkdir stops at "notes", the first part that is a file, so "deeper" is never tried and the path
  // names "notes".
  WriteOutcome outcome = place("notes/deeper/");
  EXPECT_EQ(outcome.failed, WriteStep::kDirectory);
  EXPECT_EQ(outcome.operation, "mkdir");
  EXPECT_EQ(outcome.path, root_ + "/notes");
  EXPECT_EQ(outcome.error, ENOTDIR);
}

// The paths on disk keep their raw control bytes. Only the reported line shows ESC as \x1b and BEL
// as \a.
TEST_F(PlaceTest, PathsInItsLinesAreShownWithTheirControlsEscaped) {
  fs::create_directories(root_ + "/new\x1b[2J");
  writeFile(root_ + "/file\x1b]0;t\x07", "a file, not a directory\n");
  WriteOutcome written = place("new\x1b[2J/");
  EXPECT_EQ(lineOf(written), "Configuration YAML file generated successfully at '" + root_ +
                                 "/new\\x1b[2J/config-" + kStamp + ".yaml'!\n");
  EXPECT_TRUE(fs::exists(root_ + "/new\x1b[2J/config-" + kStamp + ".yaml"));
  WriteOutcome refused = place("file\x1b]0;t\x07/");
  EXPECT_EQ(lineOf(refused),
            "Error creating directory: mkdir " + root_ + "/file\\x1b]0;t\\a: Not a directory\n");
}

TEST_F(PlaceTest, WriteFailureKeepsTheExistingDocument) {
  std::string document = root_ + "/config-" + kStamp + ".yaml";
  writeFile(document, "previous document\n");
  // The file size limit is per process: apply it in a child so the test runner keeps its own.
  std::string report = reportFromChild([this] {
    // As after `ulimit -f` in a shell: the signal a write past the limit raises would end the
    // process by default.
    signal(SIGXFSZ, SIG_DFL);
    // With a 1000-byte limit, writing 4096 bytes fails with EFBIG ("File too large"). SIGXFSZ is
    // at its default here, so if the write path let that signal through, the child would die and
    // the WIFEXITED check would fail.
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    WriteOutcome outcome = place(root_, std::string(4096, 'x'));
    return (outcome.ok() ? "ok " : "failed ") + lineOf(outcome);
  });

  // The middle of the temporary file's name varies, so only its prefix and its ".tmp" suffix are
  // checked.
  std::string expected = "failed Error executing template: write " + root_ + "/.setupsmith-";
  EXPECT_EQ(report.substr(0, expected.size()), expected) << report;
  EXPECT_TRUE(report.ends_with(".tmp: File too large\n")) << report;
  EXPECT_EQ(readFile(document), "previous document\n");
  // The old document is untouched and the failed temporary file is gone.
  EXPECT_EQ(names(root_), std::set<std::string>{"config-" + kStamp + ".yaml"});
}

// A default list on the parent would hand new entries an access list with a named user. Where
// setList fails, the file system has no such lists and the test is skipped.
TEST_F(PlaceTest, NothingItMakesInheritsAnAccessControlList) {
  const std::string parent = root_ + "/inheriting";
  fs::create_directory(parent);
  if (!setList(parent, "system.posix_acl_default",
               {{kUserObj, 07, kNoID},
                {kUser, 07, kOtherUser},
                {kGroupObj, 05, kNoID},
                {kMask, 07, kNoID},
                {kOther, 05, kNoID}})) {
    GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);
  }
  // Both cases are covered: the document in a directory made under the inheriting parent, and the
  // document straight in it.
  for (const char* output : {"inheriting/new/", "inheriting/"}) {
    SCOPED_TRACE(output);
    WriteOutcome outcome = place(output);
    ASSERT_TRUE(outcome.ok()) << lineOf(outcome);
    EXPECT_FALSE(hasList(outcome.path, "system.posix_acl_access"));
    EXPECT_EQ(modeOf(outcome.path), 0600u);
  }
  // The made directory must carry neither kind of list and have plain 0755, so it passes nothing
  // on to what is made in it.
  const std::string made = parent + "/new";
  EXPECT_FALSE(hasList(made, "system.posix_acl_access"));
  EXPECT_FALSE(hasList(made, "system.posix_acl_default"));
  EXPECT_EQ(modeOf(made), 0755u);
}

TEST_F(PlaceTest, ADirectorySwappedAfterTheCheckDoesNotRedirectTheWrite) {
  fs::create_directory(root_ + "/box");
  fs::create_directory(root_ + "/elsewhere");
  // The hook runs while the directory is held, between the check and the write. It moves the
  // checked directory away and puts a symlink to "elsewhere" in its place.
  environment_.directoryHeld = [this] {
    // What a hostile user who could rename directories here would do between two steps.
    fs::rename(root_ + "/box", root_ + "/checked");
    fs::create_directory_symlink(root_ + "/elsewhere", root_ + "/box");
  };
  WriteOutcome outcome = place("box/");
  EXPECT_EQ(lineOf(outcome), "Error creating file: " + root_ +
                                 "/box no longer leads to the directory prepared for it, which is "
                                 "now " +
                                 root_ + "/checked\n");
  // Neither the held directory under its new name nor the symlink's target gets a file.
  EXPECT_TRUE(names(root_ + "/checked").empty());
  EXPECT_TRUE(names(root_ + "/elsewhere").empty());
}

TEST_F(PlaceTest, ADirectoryMovedOrRemovedMeanwhileGetsNoDocument) {
  struct Case {
    const char* name;
    std::function<void(const std::string& made)> change;
    std::string where;
  } cases[] = {
      {"moved", [this](const std::string& made) { fs::rename(made, root_ + "/moved"); },
       "which is now " + root_ + "/moved"},
      {"removed", [](const std::string& made) { fs::remove(made); }, "which has been removed"},
      {"replaced",
       [](const std::string& made) {
         fs::remove(made);
         fs::create_directory(made);
       },
       "which has been removed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string made = root_ + "/made";
    // The location is prepared first, then changed, then written to, so the change falls after the
    // check.
    PreparedLocation prepared = prepareOutputLocation("made/", environment_);
    ASSERT_TRUE(prepared.location) << lineOf(prepared.failure);
    c.change(made);
    bool filled = false;
    // `filled` records whether fill was ever called. Refusal must come before any bytes are
    // written.
    WriteOutcome outcome = placeDocument(*prepared.location, environment_, [&filled](int fd) {
      filled = true;
      return writing(kBytes)(fd);
    });
    EXPECT_EQ(lineOf(outcome), "Error creating file: " + made +
                                   " no longer leads to the directory prepared for it, " + c.where +
                                   "\n");
    EXPECT_FALSE(filled) << "nothing is written for a directory that is not the one held";
    // The location is released before the scan, so the scan sees what remains once nothing is
    // held.
    prepared.location.reset();
    // No regular file anywhere under root_ means no document and no temporary file.
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
    // Cleanup so that the next case starts with neither "made" nor "moved".
    fs::remove_all(made);
    fs::remove_all(root_ + "/moved");
  }
}

TEST_F(PlaceTest, ASignalThatCameDuringTheWriteStopsTheRename) {
  std::string document = root_ + "/config-" + kStamp + ".yaml";
  writeFile(document, "previous document\n");
  std::string report = reportFromChild([this] {
    // A SIGTERM held back, as one that arrives during the write is.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    // At SIG_DFL, a SIGTERM actually delivered would kill the child, which the parent's WIFEXITED
    // check would catch. Blocked, it stays pending for the write to notice.
    signal(SIGTERM, SIG_DFL);
    raise(SIGTERM);
    return lineOf(place(root_));
  });
  // A pending ending signal is reported as EINTR on the rename, whose text is "Interrupted system
  // call".
  EXPECT_EQ(report, "Error creating file: rename " + document + ": Interrupted system call\n");
  EXPECT_EQ(readFile(document), "previous document\n");
  EXPECT_EQ(names(root_), std::set<std::string>{"config-" + kStamp + ".yaml"});
}

// The document is 0600 and new directories follow ((0777 & ~umask) | 0700) & ~0022 under any
// umask: the owner can always enter and write, and no other user can write.
struct UmaskCase {
  // The umask set before placing.
  mode_t mask;
  // The mode every made directory must end with, masked to 07777.
  mode_t directoryMode;
};

class PlaceUmaskTest : public PlaceTest, public testing::WithParamInterface<UmaskCase> {};

TEST_P(PlaceUmaskTest, DocumentIsPrivateAndDirectoriesFollowTheRule) {
  // Worked example for 0027: 0777&~0027 is 0750, |0700 gives 0750, &~0022 gives 0750. For 0277:
  // 0500 becomes 0700, then stays 0700.
  umask(GetParam().mask);
  WriteOutcome outcome = place("made/in/turn/");
  ASSERT_TRUE(outcome.ok()) << lineOf(outcome);
  EXPECT_EQ(modeOf(root_ + "/made/in/turn/config-" + kStamp + ".yaml"), 0600u);
  // All three levels are made in one call, so every made directory, not only the last, follows the
  // rule.
  for (const char* directory : {"/made", "/made/in", "/made/in/turn"}) {
    EXPECT_EQ(modeOf(root_ + directory), GetParam().directoryMode) << directory;
  }
  EXPECT_EQ(names(root_ + "/made/in/turn"), std::set<std::string>{"config-" + kStamp + ".yaml"});
}

// 0002 still yields 0755: 0775|0700 is 0775, and &~0022 drops group write.
INSTANTIATE_TEST_SUITE_P(Masks, PlaceUmaskTest,
                         testing::Values(UmaskCase{0277, 0700}, UmaskCase{0777, 0700},
                                         UmaskCase{0000, 0755}, UmaskCase{0022, 0755},
                                         UmaskCase{0027, 0750}, UmaskCase{0002, 0755}),
                         [](const testing::TestParamInfo<UmaskCase>& info) {
                           // "Umask" plus four octal digits and the terminator needs 10 bytes,
                           // which fits in 16; for example 0277 gives "Umask0277".
                           char name[16];
                           std::snprintf(name, sizeof name, "Umask%04o", info.param.mask);
                           return std::string(name);
                         });

}  // namespace
