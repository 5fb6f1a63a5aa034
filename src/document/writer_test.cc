#include "document/writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "document/render.h"
#include "document/test_records.h"
#include "output/document_path.h"
#include "output/testing/output_fixture.h"
#include "support/files.h"
#include "text/replace_all.h"

namespace fs = std::filesystem;

namespace {

using output_testing::hasList;
using output_testing::kGroupObj;
using output_testing::kMarch5;
using output_testing::kMask;
using output_testing::kNoID;
using output_testing::kOther;
using output_testing::kOtherUser;
using output_testing::kStamp;
using output_testing::kUser;
using output_testing::kUserObj;
using output_testing::lineOf;
using output_testing::setList;
using test_support::readFile;
using test_support::TempDir;
using test_support::writeFile;

class WriterTest : public output_testing::OutputTest {};

TEST_F(WriterTest, WritesTheDocumentAndReportsItsPath) {
  ConfigData data = fullRecord();
  WriteOutcome outcome = writeConfigYAML(data, eksLayout, "new/dir/", environment_);

  std::string directory = root_ + "/new/dir";
  std::string document = directory + "/config-" + kStamp + ".yaml";
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.path, document);
  EXPECT_EQ(lineOf(outcome),
            "Configuration YAML file generated successfully at '" + document + "'!\n");
  EXPECT_EQ(data.ArchiveDirectory, directory);
  EXPECT_EQ(readFile(document), renderDocument(data, eksLayout));
  EXPECT_EQ(names(directory), std::set<std::string>{"config-" + kStamp + ".yaml"});

  struct stat status;
  ASSERT_EQ(stat(document.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u) << "the document holds passwords and a private key";
  ASSERT_EQ(stat(directory.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
  ASSERT_EQ(stat((root_ + "/new").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
}

TEST_F(WriterTest, FileOutputPathGetsTheTimestampBesideIt) {
  ConfigData data = minimalRecord();
  WriteOutcome outcome = writeConfigYAML(data, gkeLayout, "archive.tar.gz", environment_);
  EXPECT_TRUE(outcome.ok()) << lineOf(outcome);
  EXPECT_EQ(data.ArchiveDirectory, root_);
  EXPECT_EQ(names(root_), std::set<std::string>{"archive.tar-" + kStamp + ".yaml"});
}

TEST_F(WriterTest, RealClockAndWorkingDirectory) {
  fs::path previous = fs::current_path();
  fs::current_path(root_);
  std::time_t before = std::time(nullptr);
  ConfigData data = minimalRecord();
  WriteOutcome outcome = writeConfigYAML(data, eksLayout, "out.yml", processWriteEnvironment());
  std::time_t after = std::time(nullptr);
  fs::current_path(previous);

  ASSERT_TRUE(outcome.ok()) << lineOf(outcome);
  EXPECT_EQ(data.ArchiveDirectory, root_);
  std::set<std::string> expected;
  for (std::time_t t = before; t <= after; ++t) {
    expected.insert("out-" + documentTimestamp(t) + ".yaml");
  }
  std::set<std::string> found = names(root_);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(expected.contains(*found.begin())) << *found.begin();
}

TEST_F(WriterTest, WorkingDirectoryIsNeededOnlyForRelativePaths) {
  environment_.workingDirectory.clear();
  environment_.workingDirectoryError = ENOENT;
  ConfigData data = minimalRecord();
  WriteOutcome outcome = writeConfigYAML(data, eksLayout, "config.yaml", environment_);
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(lineOf(outcome),
            "Error determining absolute file path: getcwd: No such file or directory\n");
  EXPECT_EQ(data.ArchiveDirectory, "/home/op") << "untouched";

  outcome = writeConfigYAML(data, eksLayout, root_ + "/abs.yaml", environment_);
  EXPECT_TRUE(outcome.ok()) << lineOf(outcome);
  EXPECT_TRUE(fs::exists(root_ + "/abs-" + kStamp + ".yaml"));
}

TEST_F(WriterTest, ReplacesAnExistingDocumentAndALinkWithoutFollowingIt) {
  std::string document = root_ + "/config-" + kStamp + ".yaml";
  std::string victim = root_ + "/victim";
  writeFile(victim, "precious\n");
  ASSERT_EQ(symlink(victim.c_str(), document.c_str()), 0);

  ConfigData first = minimalRecord();
  ASSERT_TRUE(writeConfigYAML(first, airgapLayout, "", environment_).ok());
  EXPECT_FALSE(fs::is_symlink(document));
  EXPECT_EQ(readFile(victim), "precious\n");

  // A second run in the same second replaces the first document.
  ConfigData second = fullRecord();
  ASSERT_TRUE(writeConfigYAML(second, airgapLayout, ".", environment_).ok());
  EXPECT_EQ(readFile(document), renderDocument(second, airgapLayout));
  EXPECT_EQ(names(root_), (std::set<std::string>{"config-" + kStamp + ".yaml", "victim"}));
}

TEST_F(WriterTest, FailuresGiveOneLineAndLeaveNothingBehind) {
  std::string existing = root_ + "/kept/config-" + kStamp + ".yaml";
  fs::create_directories(root_ + "/kept");
  writeFile(existing, "previous document\n");
  writeFile(root_ + "/notes", "a file, not a directory\n");
  fs::create_directories(root_ + "/busy/config-" + kStamp + ".yaml");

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
    std::set<std::string> all = names(directory);
    std::erase_if(all, [](const std::string& name) {
      return name.find_first_not_of("0123456789") == std::string::npos;
    });
    return all;
  };
  for (const Case& c : cases) {
    std::set<std::string> before = stableNames(c.checkedDirectory);
    ConfigData data = minimalRecord();
    WriteOutcome outcome = writeConfigYAML(data, eksLayout, c.output, environment_);
    EXPECT_FALSE(outcome.ok()) << c.output;
    EXPECT_EQ(lineOf(outcome).substr(0, c.line.size()), c.line) << c.output;
    EXPECT_EQ(lineOf(outcome).find('\n'), lineOf(outcome).size() - 1)
        << "one line: " << lineOf(outcome);
    EXPECT_EQ(stableNames(c.checkedDirectory), before) << c.output;
  }
  EXPECT_EQ(readFile(existing), "previous document\n");

  ConfigData data = minimalRecord();
  WriteOutcome outcome = writeConfigYAML(data, eksLayout, "notes/deeper/", environment_);
  EXPECT_EQ(outcome.failed, WriteStep::kDirectory);
  EXPECT_EQ(outcome.operation, "mkdir");
  EXPECT_EQ(outcome.path, root_ + "/notes");
  EXPECT_EQ(outcome.error, ENOTDIR);
}

TEST_F(WriterTest, PathsInItsLinesAreShownWithTheirControlsEscaped) {
  fs::create_directories(root_ + "/new\x1b[2J");
  writeFile(root_ + "/file\x1b]0;t\x07", "a file, not a directory\n");
  ConfigData data = minimalRecord();
  WriteOutcome written = writeConfigYAML(data, eksLayout, "new\x1b[2J/", environment_);
  EXPECT_EQ(lineOf(written), "Configuration YAML file generated successfully at '" + root_ +
                                 "/new\\x1b[2J/config-" + kStamp + ".yaml'!\n");
  EXPECT_TRUE(fs::exists(root_ + "/new\x1b[2J/config-" + kStamp + ".yaml"));
  WriteOutcome refused = writeConfigYAML(data, eksLayout, "file\x1b]0;t\x07/", environment_);
  EXPECT_EQ(lineOf(refused),
            "Error creating directory: mkdir " + root_ + "/file\\x1b]0;t\\a: Not a directory\n");
}

TEST_F(WriterTest, WriteFailureKeepsTheExistingDocument) {
  std::string document = root_ + "/config-" + kStamp + ".yaml";
  writeFile(document, "previous document\n");
  int pipeFDs[2];
  ASSERT_EQ(pipe(pipeFDs), 0);
  // The file size limit is per process: apply it in a child so the test runner keeps its own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFDs[0]);
    // As after `ulimit -f` in a shell: the signal a write past the limit raises would end the
    // process by default.
    signal(SIGXFSZ, SIG_DFL);
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    ConfigData data = fullRecord();
    WriteOutcome outcome = writeConfigYAML(data, eksLayout, root_, environment_);
    std::string report = (outcome.ok() ? "ok " : "failed ") + lineOf(outcome);
    ssize_t ignored = write(pipeFDs[1], report.data(), report.size());
    (void)ignored;
    _exit(0);
  }
  close(pipeFDs[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFDs[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  close(pipeFDs[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);

  std::string expected = "failed Error executing template: write " + root_ + "/.setupsmith-";
  EXPECT_EQ(report.substr(0, expected.size()), expected) << report;
  EXPECT_TRUE(report.ends_with(".tmp: File too large\n")) << report;
  EXPECT_EQ(readFile(document), "previous document\n");
  EXPECT_EQ(names(root_), std::set<std::string>{"config-" + kStamp + ".yaml"});
}

TEST_F(WriterTest, RefusesDirectoriesOthersCouldChangeAndChecksThemBeforehand) {
  const bool root = geteuid() == 0;
  // Made by each case in a fresh directory `base`; returns the output path to use.
  struct Case {
    const char* name;
    bool needsRoot;
    std::function<std::string(const std::string& base)> make;
    // The directory named in the line, under `base`, and what is wrong with it.
    std::string refused;
    std::string problem;
  } cases[] = {
      {"the document's directory writable by every user", false,
       [](const std::string& base) {
         fs::create_directory(base + "/open");
         chmod((base + "/open").c_str(), 0777);
         return base + "/open/";
       },
       "/open", " is writable by other users; choose a private directory"},
      {"a directory above it writable by every user", false,
       [](const std::string& base) {
         fs::create_directories(base + "/open/private");
         chmod((base + "/open").c_str(), 0777);
         return base + "/open/private/new/";
       },
       "/open", " is writable by other users; choose a private directory"},
      {"a link to such a directory", false,
       [](const std::string& base) {
         fs::create_directory(base + "/open");
         chmod((base + "/open").c_str(), 0777);
         fs::create_directory_symlink("open", base + "/link");
         return base + "/link/";
       },
       "/open", " is writable by other users; choose a private directory"},
      {"the document's directory writable by its group", false,
       [](const std::string& base) {
         fs::create_directory(base + "/shared");
         chmod((base + "/shared").c_str(), 0770);
         return base + "/shared/";
       },
       "/shared", " is writable by its group (gid @GID@); choose a private directory"},
      {"a setgid directory above it writable by its group", false,
       [](const std::string& base) {
         fs::create_directories(base + "/shared/mine");
         chmod((base + "/shared").c_str(), 02775);
         return base + "/shared/mine/new/";
       },
       "/shared", " is writable by its group (gid @GID@); choose a private directory"},
      {"the document's directory owned by another user", true,
       [](const std::string& base) {
         fs::create_directory(base + "/theirs");
         EXPECT_EQ(chown((base + "/theirs").c_str(), kOtherUser, kOtherUser), 0);
         return base + "/theirs/";
       },
       "/theirs", " is owned by another user (uid 12345); choose a directory of your own"},
      {"a directory above it owned by another user", true,
       [](const std::string& base) {
         fs::create_directories(base + "/theirs/mine");
         EXPECT_EQ(chown((base + "/theirs").c_str(), kOtherUser, kOtherUser), 0);
         return base + "/theirs/mine/out.yaml";
       },
       "/theirs", " is owned by another user (uid 12345); choose a directory of your own"},
      {"a link to a directory owned by another user", true,
       [](const std::string& base) {
         fs::create_directory(base + "/theirs");
         EXPECT_EQ(chown((base + "/theirs").c_str(), kOtherUser, kOtherUser), 0);
         fs::create_directory_symlink(base + "/theirs", base + "/link");
         return base + "/link/";
       },
       "/theirs", " is owned by another user (uid 12345); choose a directory of your own"},
      {"a link another user owns, who could point it elsewhere", true,
       [](const std::string& base) {
         fs::create_directory(base + "/mine");
         fs::create_directory_symlink("mine", base + "/link");
         EXPECT_EQ(lchown((base + "/link").c_str(), kOtherUser, kOtherUser), 0);
         return base + "/link/";
       },
       "/link", " is a symbolic link owned by another user (uid 12345); choose a path of your own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !root) continue;
    TempDir scratch;
    const std::string base = scratch.path.string();
    std::string output = c.make(base);
    std::vector<fs::path> before = listing(base);
    std::string line = "Error creating directory: " + base + c.refused +
                       replaceAll(c.problem, "@GID@", std::to_string(getegid())) + "\n";

    EXPECT_EQ(refusal(output), line);
    ConfigData data = minimalRecord();
    WriteOutcome outcome = writeConfigYAML(data, eksLayout, output, environment_);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(lineOf(outcome), line);
    EXPECT_EQ(listing(base), before) << "nothing made";
  }
  if (!root) GTEST_SKIP() << "the cases of another user's directories need root";
}

TEST_F(WriterTest, NothingItMakesInheritsAnAccessControlList) {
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
  for (const char* output : {"inheriting/new/", "inheriting/"}) {
    SCOPED_TRACE(output);
    ConfigData data = minimalRecord();
    WriteOutcome outcome = writeConfigYAML(data, eksLayout, output, environment_);
    ASSERT_TRUE(outcome.ok()) << lineOf(outcome);
    EXPECT_FALSE(hasList(outcome.path, "system.posix_acl_access"));
    EXPECT_EQ(modeOf(outcome.path), 0600u);
  }
  const std::string made = parent + "/new";
  EXPECT_FALSE(hasList(made, "system.posix_acl_access"));
  EXPECT_FALSE(hasList(made, "system.posix_acl_default"));
  EXPECT_EQ(modeOf(made), 0755u);
}

TEST_F(WriterTest, AcceptsStickySharedDirectoriesPrivateGroupsAndTheSudoUsersOwn) {
  // Like /tmp: every user may add names there, but only the owner of a name may replace it.
  for (const char* sticky : {"sticky-world", "sticky-group"}) {
    fs::create_directory(root_ + "/" + sticky);
  }
  chmod((root_ + "/sticky-world").c_str(), 01777);
  chmod((root_ + "/sticky-group").c_str(), 01770);
  // Group write from a group that holds the owner alone is the owner's own.
  fs::create_directory(root_ + "/private-group");
  chmod((root_ + "/private-group").c_str(), 0775);
  environment_.privateGroup = [](gid_t group, uid_t owner) {
    return group == getegid() && owner == geteuid();
  };
  for (const char* output : {"sticky-world/", "sticky-group/", "private-group/", "/tmp/"}) {
    SCOPED_TRACE(output);
    EXPECT_EQ(refusal(output), "");
    ConfigData data = minimalRecord();
    EXPECT_TRUE(
        writeConfigYAML(data, eksLayout, std::string(output) + "out.yaml", environment_).ok());
  }
  for (const char* directory : {"/sticky-world", "/sticky-group", "/private-group"}) {
    EXPECT_EQ(names(root_ + directory), std::set<std::string>{"out-" + kStamp + ".yaml"});
  }
  fs::remove("/tmp/out-" + kStamp + ".yaml");

  if (geteuid() != 0) GTEST_SKIP() << "another user's directory needs root";
  fs::create_directory(root_ + "/operators");
  EXPECT_EQ(chown((root_ + "/operators").c_str(), kOtherUser, kOtherUser), 0);
  environment_.sudoUser = kOtherUser;
  EXPECT_EQ(refusal("operators/"), "");
  ConfigData data = minimalRecord();
  WriteOutcome outcome = writeConfigYAML(data, eksLayout, "operators/", environment_);
  EXPECT_TRUE(outcome.ok()) << lineOf(outcome);
  EXPECT_TRUE(fs::exists(root_ + "/operators/config-" + kStamp + ".yaml"));
}

TEST_F(WriterTest, ADirectorySwappedAfterTheCheckDoesNotRedirectTheWrite) {
  fs::create_directory(root_ + "/box");
  fs::create_directory(root_ + "/elsewhere");
  environment_.directoryHeld = [this] {
    // What a hostile user who could rename directories here would do between two steps.
    fs::rename(root_ + "/box", root_ + "/checked");
    fs::create_directory_symlink(root_ + "/elsewhere", root_ + "/box");
  };
  ConfigData data = minimalRecord();
  WriteOutcome outcome = writeConfigYAML(data, eksLayout, "box/", environment_);
  EXPECT_EQ(lineOf(outcome), "Error creating file: " + root_ +
                                 "/box no longer leads to the directory prepared for it, which is "
                                 "now " +
                                 root_ + "/checked\n");
  EXPECT_TRUE(names(root_ + "/checked").empty());
  EXPECT_TRUE(names(root_ + "/elsewhere").empty());
}

TEST_F(WriterTest, ADirectoryMovedOrRemovedMeanwhileGetsNoDocument) {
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
    PreparedLocation prepared = prepareOutputLocation("made/", environment_);
    ASSERT_TRUE(prepared.location) << lineOf(prepared.failure);
    c.change(made);
    ConfigData data = minimalRecord();
    WriteOutcome outcome = writeConfigYAML(data, eksLayout, *prepared.location, environment_);
    EXPECT_EQ(lineOf(outcome), "Error creating file: " + made +
                                   " no longer leads to the directory prepared for it, " + c.where +
                                   "\n");
    EXPECT_EQ(data.ArchiveDirectory, "/home/op") << "untouched";
    prepared.location.reset();
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
    fs::remove_all(made);
    fs::remove_all(root_ + "/moved");
  }
}

TEST_F(WriterTest, APathThatMeansSomethingOnlyInsideThisProcessIsReplacedByTheDirectorysOwn) {
  fs::create_directories(root_ + "/real.d/out");
  posix::Descriptor held(open((root_ + "/real.d").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(held.get(), 0);
  const std::string fd = std::to_string(held.get());
  const std::string pid = std::to_string(getpid());
  struct Case {
    std::string output;
    std::string directory;
    std::string file;
  } cases[] = {
      {"/proc/self/fd/" + fd + "/", root_ + "/real.d", "config-" + kStamp + ".yaml"},
      {"/dev/fd/" + fd + "/out", root_ + "/real.d/out", "config-" + kStamp + ".yaml"},
      {"/proc/" + pid + "/fd/" + fd + "/eks.yaml", root_ + "/real.d", "eks-" + kStamp + ".yaml"},
      {"/proc/thread-self/fd/" + fd + "/out/", root_ + "/real.d/out", "config-" + kStamp + ".yaml"},
      {"/proc/self/cwd/real.d/out/a.yaml", root_ + "/real.d/out", "a-" + kStamp + ".yaml"},
  };
  fs::path previous = fs::current_path();
  fs::current_path(root_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    ConfigData data = minimalRecord();
    WriteOutcome outcome = writeConfigYAML(data, eksLayout, c.output, environment_);
    EXPECT_EQ(outcome.path, c.directory + "/" + c.file) << lineOf(outcome);
    EXPECT_EQ(data.ArchiveDirectory, c.directory);
    EXPECT_TRUE(fs::exists(c.directory + "/" + c.file));
    fs::remove(c.directory + "/" + c.file);
  }
  fs::current_path(previous);
}

TEST_F(WriterTest, CleanupRemovesOnlyWhatItMadeAndNobodyElseHolds) {
  const std::string made = root_ + "/vic/two";
  {
    // Two runs on one new directory: the first made it, the second holds it; the first ends
    // without a document and leaves it to the second, which writes its document there.
    std::optional<PreparedLocation> first = prepareOutputLocation("vic/two/", environment_);
    ASSERT_TRUE(first->location) << lineOf(first->failure);
    PreparedLocation second = prepareOutputLocation("vic/two/", environment_);
    ASSERT_TRUE(second.location) << lineOf(second.failure);
    first.reset();
    EXPECT_TRUE(fs::is_directory(made)) << "taken from the run that holds it";
    ConfigData data = minimalRecord();
    EXPECT_TRUE(writeConfigYAML(data, eksLayout, *second.location, environment_).ok());
  }
  EXPECT_EQ(names(made), std::set<std::string>{"config-" + kStamp + ".yaml"});
  fs::remove_all(root_ + "/vic");
  {
    // A directory put in place of the one made, under its name, is somebody else's.
    PreparedLocation prepared = prepareOutputLocation("vic/two/", environment_);
    ASSERT_TRUE(prepared.location) << lineOf(prepared.failure);
    fs::rename(made, root_ + "/vic/old");
    fs::create_directory(made);
  }
  EXPECT_EQ(names(root_ + "/vic"), (std::set<std::string>{"old", "two"}));
}

TEST_F(WriterTest, TheCheckBeforehandMakesTheDirectoriesAndTakesThemBackWithoutADocument) {
  fs::create_directory(root_ + "/kept");
  {
    PreparedLocation prepared = prepareOutputLocation("kept/new/deeper/out.yaml", environment_);
    ASSERT_TRUE(prepared.location) << lineOf(prepared.failure);
    EXPECT_EQ(prepared.location->path(), root_ + "/kept/new/deeper");
    EXPECT_EQ(modeOf(root_ + "/kept/new/deeper"), 0755u);
  }
  EXPECT_EQ(names(root_ + "/kept"), std::set<std::string>{}) << "made, and taken back";

  {
    PreparedLocation prepared = prepareOutputLocation("kept/new/deeper/", environment_);
    ASSERT_TRUE(prepared.location) << lineOf(prepared.failure);
    writeFile(root_ + "/kept/new/other", "somebody's file\n");
  }
  EXPECT_EQ(names(root_ + "/kept/new"), std::set<std::string>{"other"})
      << "a directory that is no longer empty stays";
  fs::remove_all(root_ + "/kept/new");

  {
    PreparedLocation prepared = prepareOutputLocation("kept/new/", environment_);
    ASSERT_TRUE(prepared.location) << lineOf(prepared.failure);
    ConfigData data = minimalRecord();
    ASSERT_TRUE(writeConfigYAML(data, eksLayout, *prepared.location, environment_).ok());
  }
  EXPECT_EQ(names(root_ + "/kept/new"), std::set<std::string>{"config-" + kStamp + ".yaml"});
}

TEST_F(WriterTest, ASignalThatCameDuringTheWriteStopsTheRename) {
  std::string document = root_ + "/config-" + kStamp + ".yaml";
  writeFile(document, "previous document\n");
  int pipeFDs[2];
  ASSERT_EQ(pipe(pipeFDs), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFDs[0]);
    // A SIGTERM held back, as one that arrives during the write is.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    signal(SIGTERM, SIG_DFL);
    raise(SIGTERM);
    ConfigData data = fullRecord();
    WriteOutcome outcome = writeConfigYAML(data, eksLayout, root_, environment_);
    ssize_t ignored = write(pipeFDs[1], lineOf(outcome).data(), lineOf(outcome).size());
    (void)ignored;
    _exit(0);
  }
  close(pipeFDs[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFDs[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  close(pipeFDs[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(report, "Error creating file: rename " + document + ": Interrupted system call\n");
  EXPECT_EQ(readFile(document), "previous document\n");
  EXPECT_EQ(names(root_), std::set<std::string>{"config-" + kStamp + ".yaml"});
}

// The document is 0600 and new directories follow ((0777 & ~umask) | 0700) & ~0022 under any
// umask: the owner can always enter and write, and no other user can write.
struct UmaskCase {
  mode_t mask;
  mode_t directoryMode;
};

class WriterUmaskTest : public WriterTest, public testing::WithParamInterface<UmaskCase> {};

TEST_P(WriterUmaskTest, DocumentIsPrivateAndDirectoriesFollowTheRule) {
  umask(GetParam().mask);
  ConfigData data = minimalRecord();
  WriteOutcome outcome = writeConfigYAML(data, eksLayout, "made/in/turn/", environment_);
  ASSERT_TRUE(outcome.ok()) << lineOf(outcome);
  EXPECT_EQ(modeOf(root_ + "/made/in/turn/config-" + kStamp + ".yaml"), 0600u);
  for (const char* directory : {"/made", "/made/in", "/made/in/turn"}) {
    EXPECT_EQ(modeOf(root_ + directory), GetParam().directoryMode) << directory;
  }
  EXPECT_EQ(names(root_ + "/made/in/turn"), std::set<std::string>{"config-" + kStamp + ".yaml"});
}

INSTANTIATE_TEST_SUITE_P(Masks, WriterUmaskTest,
                         testing::Values(UmaskCase{0277, 0700}, UmaskCase{0777, 0700},
                                         UmaskCase{0000, 0755}, UmaskCase{0022, 0755},
                                         UmaskCase{0027, 0750}, UmaskCase{0002, 0755}),
                         [](const testing::TestParamInfo<UmaskCase>& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Umask%04o", info.param.mask);
                           return std::string(name);
                         });

}  // namespace
