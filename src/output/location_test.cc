// The preparation of a file's directory before the first question: which directories it accepts,
// the one a document's path names, and its cleanup when the run ends without a file.
#include "output/location.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "output/testing/output_fixture.h"
#include "support/files.h"
#include "support/wait.h"
#include "text/replace_all.h"

namespace {

namespace fs = std::filesystem;
using output_testing::kBytes;
using output_testing::kOtherUser;
using output_testing::kStamp;
using output_testing::lineOf;
using output_testing::writing;
using test_support::TempDir;
using test_support::writeFile;

class LocationTest : public output_testing::OutputTest {};

// Each case fails before anything is made: the listing of the root is compared before and after.
// "notes" has no dot, so it is taken as a directory to make, and mkdir meets the existing file.
// The dangling link is followed, and the failure names its missing target rather than the link.
TEST_F(LocationTest, TheCheckBeforehandRefusesWithTheWritersLineAndMakesNothingThen) {
  writeFile(root_ + "/notes", "a file, not a directory\n");
  fs::create_directory(root_ + "/dangling");
  fs::create_directory_symlink(root_ + "/missing", root_ + "/dangling/link");
  struct Case {
    std::string output;
    std::string line;
  } cases[] = {
      {"notes", "Error creating directory: mkdir " + root_ + "/notes: Not a directory\n"},
      {"notes/deeper/", "Error creating directory: mkdir " + root_ + "/notes: Not a directory\n"},
      // A link leads to what exists; the writer makes nothing at its target.
      {"dangling/link/",
       "Error creating directory: mkdir " + root_ + "/missing: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    std::vector<fs::path> before = listing(root_);
    PreparedLocation prepared = prepareOutputLocation(c.output, environment_);
    EXPECT_FALSE(prepared.location.has_value());
    EXPECT_EQ(lineOf(prepared.failure), c.line);
    EXPECT_EQ(listing(root_), before);
  }
  // With no working directory, a relative output path is refused with getcwd's own error before
  // any walk starts.
  environment_.workingDirectory.clear();
  environment_.workingDirectoryError = ENOENT;
  EXPECT_EQ(refusal("config.yaml"),
            "Error determining absolute file path: getcwd: No such file or directory\n");
}

// The child prepares a location and ends through _exit, so OutputLocation's destructor never runs.
// The removal must then come from the sweeper process the preparation started.
TEST_F(LocationTest, AProcessThatEndsWithoutDestructorsHasItsDirectoriesTakenBack) {
  int pipeFDs[2];
  // The child reports over a pipe because a gtest assertion inside the forked child would not
  // reach the parent's results.
  ASSERT_EQ(pipe(pipeFDs), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFDs[0]);
    PreparedLocation prepared = prepareOutputLocation("made/in/turn/", environment_);
    // 'y' only when the preparation succeeded and the whole chain of directories exists.
    char made = prepared.location && fs::is_directory(root_ + "/made/in/turn") ? 'y' : 'n';
    ssize_t ignored = write(pipeFDs[1], &made, 1);
    (void)ignored;
    // As SIGKILL, or the terminal's handlers re-raising Ctrl-C, would end it.
    _exit(0);
  }
  close(pipeFDs[1]);
  char made = 0;
  ASSERT_EQ(read(pipeFDs[0], &made, 1), 1);
  close(pipeFDs[0]);
  // The child is reaped before the check, so its end has already happened.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(made, 'y');
  // The sweeper works in its own process, so the removal is polled rather than expected at once.
  EXPECT_TRUE(test_support::eventually([&] { return !fs::exists(root_ + "/made"); }));
}

TEST_F(LocationTest, ALaterPreparationLeavesTheEarlierOnesCleanupWhole) {
  // The later one's helper process must hold nothing of the earlier one's directory, whose lock
  // would stop that cleanup; the race is narrow, so it is given many chances.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    {
      // The first location makes "first/made" and holds it with a shared lock. The second's helper
      // must not inherit a descriptor to that directory.
      PreparedLocation first = prepareOutputLocation("first/made/", environment_);
      ASSERT_TRUE(first.location) << lineOf(first.failure);
      PreparedLocation second = prepareFileLocation("second/answers.yaml", environment_);
      // At the block's end, second is destroyed before first, in reverse order of declaration.
      ASSERT_TRUE(second.location) << lineOf(second.failure);
    }
    // Both made chains are gone, so neither run's cleanup was stopped by a lock the other's helper
    // held.
    EXPECT_FALSE(fs::exists(root_ + "/first"));
    EXPECT_FALSE(fs::exists(root_ + "/second"));
  }
}

TEST_F(LocationTest, WorkingDirectoryIsNeededOnlyForRelativePaths) {
  environment_.workingDirectory.clear();
  environment_.workingDirectoryError = ENOENT;
  // The relative name needs the working directory, which is now missing, so the write fails with
  // getcwd's error.
  WriteOutcome outcome = place("config.yaml");
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(lineOf(outcome),
            "Error determining absolute file path: getcwd: No such file or directory\n");

  // An absolute path never consults the working directory, so it succeeds. The file name is
  // derived from "abs.yaml".
  outcome = place(root_ + "/abs.yaml");
  EXPECT_TRUE(outcome.ok()) << lineOf(outcome);
  EXPECT_TRUE(fs::exists(root_ + "/abs-" + kStamp + ".yaml"));
}

TEST_F(LocationTest, RefusesDirectoriesOthersCouldChangeAndChecksThemBeforehand) {
  // Chowning to another user needs root. Without it, those cases are skipped, and the test is
  // marked skipped at the end.
  const bool root = geteuid() == 0;
  // Made by each case in a fresh directory `base`; returns the output path to use.
  struct Case {
    const char* name;
    bool needsRoot;
    // Builds the case's directories under `base` and returns the output path to pass in.
    std::function<std::string(const std::string& base)> make;
    // The directory named in the line, under `base`, and what is wrong with it.
    std::string refused;
    std::string problem;
  } cases[] = {
      {"the document's directory writable by every user", false,
       [](const std::string& base) {
         fs::create_directory(base + "/open");
         // chmod sets the mode exactly, since the mode create_directory gives depends on the
         // umask.
         chmod((base + "/open").c_str(), 0777);
         return base + "/open/";
       },
       "/open", " is writable by other users; choose a private directory"},
      {"a directory above it writable by every user", false,
       [](const std::string& base) {
         fs::create_directories(base + "/open/private");
         chmod((base + "/open").c_str(), 0777);
         // Only "open" is writable by others, two levels up. The refusal names that directory, and
         // "new" is never made.
         return base + "/open/private/new/";
       },
       "/open", " is writable by other users; choose a private directory"},
      {"a link to such a directory", false,
       [](const std::string& base) {
         fs::create_directory(base + "/open");
         chmod((base + "/open").c_str(), 0777);
         // The link's target is relative. The line names the directory it leads to, not the link.
         fs::create_directory_symlink("open", base + "/link");
         return base + "/link/";
       },
       "/open", " is writable by other users; choose a private directory"},
      {"the document's directory writable by its group", false,
       [](const std::string& base) {
         fs::create_directory(base + "/shared");
         // Group write makes this directory unsafe. The expected line carries the process's
         // effective gid, put in for @GID@.
         chmod((base + "/shared").c_str(), 0770);
         return base + "/shared/";
       },
       "/shared", " is writable by its group (gid @GID@); choose a private directory"},
      {"a setgid directory above it writable by its group", false,
       [](const std::string& base) {
         fs::create_directories(base + "/shared/mine");
         // A setgid directory further up is refused for its group write as well.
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
         // lchown changes the link's own owner, not its target's. The link is refused because its
         // owner could repoint it.
         EXPECT_EQ(lchown((base + "/link").c_str(), kOtherUser, kOtherUser), 0);
         return base + "/link/";
       },
       "/link", " is a symbolic link owned by another user (uid 12345); choose a path of your own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !root) continue;
    // Each case gets a fresh directory, so what one case makes cannot affect another.
    TempDir scratch;
    const std::string base = scratch.path.string();
    std::string output = c.make(base);
    std::vector<fs::path> before = listing(base);
    std::string line = "Error creating directory: " + base + c.refused +
                       replaceAll(c.problem, "@GID@", std::to_string(getegid())) + "\n";

    // The check beforehand and the write itself must print the same line.
    EXPECT_EQ(refusal(output), line);
    WriteOutcome outcome = place(output);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(lineOf(outcome), line);
    // Neither the refused check nor the refused write leaves anything new under base.
    EXPECT_EQ(listing(base), before) << "nothing made";
  }
  if (!root) GTEST_SKIP() << "the cases of another user's directories need root";
}

// Directories with write bits for others or the group are still accepted when they are sticky, or
// when the group is private to the owner. So is a directory owned by the sudo user.
TEST_F(LocationTest, AcceptsStickySharedDirectoriesPrivateGroupsAndTheSudoUsersOwn) {
  // Like /tmp: every user may add names there, but only the owner of a name may replace it.
  for (const char* sticky : {"sticky-world", "sticky-group"}) {
    fs::create_directory(root_ + "/" + sticky);
  }
  chmod((root_ + "/sticky-world").c_str(), 01777);
  chmod((root_ + "/sticky-group").c_str(), 01770);
  // Group write from a group that holds the owner alone is the owner's own.
  fs::create_directory(root_ + "/private-group");
  chmod((root_ + "/private-group").c_str(), 0775);
  // The hook calls a group private only when it is this process's group paired with its user. For
  // other pairs the 0775 directory would be refused.
  environment_.privateGroup = [](gid_t group, uid_t owner) {
    return group == getegid() && owner == geteuid();
  };
  for (const char* output : {"sticky-world/", "sticky-group/", "private-group/", "/tmp/"}) {
    SCOPED_TRACE(output);
    // An empty refusal means the preparation succeeded.
    EXPECT_EQ(refusal(output), "");
    EXPECT_TRUE(place(std::string(output) + "out.yaml").ok());
  }
  for (const char* directory : {"/sticky-world", "/sticky-group", "/private-group"}) {
    // Each directory holds exactly one document, named from "out.yaml".
    EXPECT_EQ(names(root_ + directory), std::set<std::string>{"out-" + kStamp + ".yaml"});
  }
  // /tmp is outside the temporary root, so its document is removed here by hand.
  fs::remove("/tmp/out-" + kStamp + ".yaml");

  if (geteuid() != 0) GTEST_SKIP() << "another user's directory needs root";
  fs::create_directory(root_ + "/operators");
  EXPECT_EQ(chown((root_ + "/operators").c_str(), kOtherUser, kOtherUser), 0);
  // The directory belongs to kOtherUser. Naming that user as the sudo user makes the directory
  // count as safe.
  environment_.sudoUser = kOtherUser;
  EXPECT_EQ(refusal("operators/"), "");
  // "operators/" has no file name, so the document is named "config-" with the stamp.
  WriteOutcome outcome = place("operators/");
  EXPECT_TRUE(outcome.ok()) << lineOf(outcome);
  EXPECT_TRUE(fs::exists(root_ + "/operators/config-" + kStamp + ".yaml"));
}

TEST_F(LocationTest, APathThatMeansSomethingOnlyInsideThisProcessIsReplacedByTheDirectorysOwn) {
  fs::create_directories(root_ + "/real.d/out");
  // The held descriptor makes the /proc and /dev/fd paths below lead to real.d.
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
  // The /proc/self/cwd case resolves against the process's working directory, so it is set to
  // root_ for the loop.
  fs::current_path(root_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    PreparedLocation prepared = prepareOutputLocation(c.output, environment_);
    ASSERT_TRUE(prepared.location) << lineOf(prepared.failure);
    // Each path through a per-process link is replaced by the directory it leads to. A name the
    // document could carry elsewhere is what the replacement gives.
    EXPECT_EQ(prepared.location->documentDirectory(), c.directory);
    WriteOutcome outcome = placeDocument(*prepared.location, environment_, writing(kBytes));
    // The reported path is built from that replaced directory.
    EXPECT_EQ(outcome.path, c.directory + "/" + c.file) << lineOf(outcome);
    EXPECT_TRUE(fs::exists(c.directory + "/" + c.file));
    // Removed so the next case, often in the same directory, starts without this file.
    fs::remove(c.directory + "/" + c.file);
  }
  fs::current_path(previous);
}

// Cleanup removes a made directory only when another run does not hold it and it is still the
// directory that was made.
TEST_F(LocationTest, CleanupRemovesOnlyWhatItMadeAndNobodyElseHolds) {
  const std::string made = root_ + "/vic/two";
  {
    // Two runs on one new directory: the first made it, the second holds it; the first ends
    // without a document and leaves it to the second, which writes its document there.
    std::optional<PreparedLocation> first = prepareOutputLocation("vic/two/", environment_);
    ASSERT_TRUE(first->location) << lineOf(first->failure);
    PreparedLocation second = prepareOutputLocation("vic/two/", environment_);
    ASSERT_TRUE(second.location) << lineOf(second.failure);
    // The first run made the directory, but the second holds a shared lock on it, so the first's
    // cleanup leaves it.
    first.reset();
    EXPECT_TRUE(fs::is_directory(made)) << "taken from the run that holds it";
    EXPECT_TRUE(placeDocument(*second.location, environment_, writing(kBytes)).ok());
  }
  EXPECT_EQ(names(made), std::set<std::string>{"config-" + kStamp + ".yaml"});
  fs::remove_all(root_ + "/vic");
  {
    // A directory put in place of the one made, under its name, is somebody else's.
    PreparedLocation prepared = prepareOutputLocation("vic/two/", environment_);
    ASSERT_TRUE(prepared.location) << lineOf(prepared.failure);
    // The made directory moves to "old", and a new directory takes its name. Ending the location
    // removes neither.
    fs::rename(made, root_ + "/vic/old");
    fs::create_directory(made);
  }
  // Both remain. The new "two" is not the directory that was made, and "vic" still holds them.
  EXPECT_EQ(names(root_ + "/vic"), (std::set<std::string>{"old", "two"}));
}

TEST_F(LocationTest, TheCheckBeforehandMakesTheDirectoriesAndTakesThemBackWithoutADocument) {
  fs::create_directory(root_ + "/kept");
  {
    PreparedLocation prepared = prepareOutputLocation("kept/new/deeper/out.yaml", environment_);
    ASSERT_TRUE(prepared.location) << lineOf(prepared.failure);
    // path() is the directory as walked. For an output path ending in "out.yaml", that is the
    // parent.
    EXPECT_EQ(prepared.location->path(), root_ + "/kept/new/deeper");
    // The made directories get 0755, so the fixture's umask or mode decides nothing here.
    EXPECT_EQ(modeOf(root_ + "/kept/new/deeper"), 0755u);
  }
  // Only "kept" existed before, so only what was made beneath it goes.
  EXPECT_EQ(names(root_ + "/kept"), std::set<std::string>{}) << "made, and taken back";

  {
    PreparedLocation prepared = prepareOutputLocation("kept/new/deeper/", environment_);
    ASSERT_TRUE(prepared.location) << lineOf(prepared.failure);
    // Another file in "new" keeps it from being removed. "deeper" is still taken back.
    writeFile(root_ + "/kept/new/other", "somebody's file\n");
  }
  EXPECT_EQ(names(root_ + "/kept/new"), std::set<std::string>{"other"})
      << "a directory that is no longer empty stays";
  fs::remove_all(root_ + "/kept/new");

  {
    PreparedLocation prepared = prepareOutputLocation("kept/new/", environment_);
    ASSERT_TRUE(prepared.location) << lineOf(prepared.failure);
    // The document is written, so the made directory stays after the location ends.
    ASSERT_TRUE(placeDocument(*prepared.location, environment_, writing(kBytes)).ok());
  }
  EXPECT_EQ(names(root_ + "/kept/new"), std::set<std::string>{"config-" + kStamp + ".yaml"});
}

}  // namespace
