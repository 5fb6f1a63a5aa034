// A file written under its exact name in a held location, as --save-answers writes one: the
// document's rules (its directory checked first, 0600, all or nothing) without the document's
// naming.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "output/location.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using test_support::everythingUnder;
using test_support::readFile;
using test_support::TempDir;
using test_support::writeFile;

// The environment sets only the working directory and the user. clock, sudoUser and privateGroup
// stay empty, so no group counts as a user private group.
class FileBytesTest : public testing::Test {
 protected:
  void SetUp() override {
    // With a zero umask a created file gets exactly the mode the writer asks for. The 0600 check
    // therefore shows the writer's own choice. The old mask is kept for TearDown.
    previousMask_ = umask(0);
    // Relative names such as "saved.yaml" resolve inside the temporary directory.
    environment_.workingDirectory = root_;
    // The temporary directory belongs to the effective user, so the ownership check accepts it.
    environment_.user = geteuid();
  }
  void TearDown() override { umask(previousMask_); }

  TempDir dir_;
  // Declared after dir_, so it is initialised from the already-made temporary directory.
  // Reordering these members would read dir_ before it exists.
  const std::string root_ = dir_.path.string();
  mode_t previousMask_ = 0;
  WriteEnvironment environment_;
};

TEST_F(FileBytesTest, WritesExactlyTheNameGivenPrivateAndReplacesWhatWasThere) {
  // The old content is longer than the new. A leftover tail would show that the file was
  // overwritten in place rather than replaced whole.
  writeFile(dir_.path / "saved.yaml", "an older file, longer than the new one\n");
  PreparedLocation prepared = prepareFileLocation("saved.yaml", environment_);
  ASSERT_TRUE(prepared.location) << outcomeText(prepared.failure);
  WriteOutcome outcome = writeFileBytes(*prepared.location, "fqdn: ctl.example.com\n");
  ASSERT_TRUE(outcome.ok()) << outcomeText(outcome);
  EXPECT_EQ(outcome.path, root_ + "/saved.yaml");
  EXPECT_EQ(readFile(dir_.path / "saved.yaml"), "fqdn: ctl.example.com\n");
  struct stat status;
  ASSERT_EQ(stat((dir_.path / "saved.yaml").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  // One entry means only saved.yaml remains, with no temporary file beside it.
  EXPECT_EQ(everythingUnder(dir_.path).size(), 1u) << "a temporary file was left behind";
}

// Both "a" and "a/b" are made by the preparation. Destroying the location unused removes them all.
// After a successful write, the same destruction keeps them.
TEST_F(FileBytesTest, MadeDirectoriesStayOnlyWhenTheFileIsWritten) {
  {
    PreparedLocation prepared = prepareFileLocation("a/b/saved.yaml", environment_);
    ASSERT_TRUE(prepared.location) << outcomeText(prepared.failure);
    EXPECT_TRUE(fs::is_directory(dir_.path / "a" / "b"));
  }
  EXPECT_FALSE(fs::exists(dir_.path / "a")) << "an unused location keeps what it made";
  PreparedLocation prepared = prepareFileLocation("a/b/saved.yaml", environment_);
  ASSERT_TRUE(prepared.location);
  ASSERT_TRUE(writeFileBytes(*prepared.location, "x\n").ok());
  // The write has succeeded, so destroying the location here keeps the directories and the file in
  // them.
  prepared.location.reset();
  EXPECT_EQ(readFile(dir_.path / "a" / "b" / "saved.yaml"), "x\n");
}

TEST_F(FileBytesTest, RefusedBeforeAndFailingAfter) {
  fs::create_directory(dir_.path / "taken");
  // "taken" exists as a directory, so prepareFileLocation refuses at once. It reports "open" with
  // EISDIR instead of failing at the rename later.
  PreparedLocation refused = prepareFileLocation("taken", environment_);
  ASSERT_FALSE(refused.location);
  EXPECT_EQ(outcomeText(refused.failure),
            "Error creating file: open " + root_ + "/taken: Is a directory");
  // Other-write on the working directory makes it unsafe, and the refusal is reported under
  // directory creation.
  fs::permissions(dir_.path, fs::perms::others_write, fs::perm_options::add);
  PreparedLocation unsafe = prepareFileLocation("saved.yaml", environment_);
  ASSERT_FALSE(unsafe.location);
  EXPECT_EQ(outcomeText(unsafe.failure),
            "Error creating directory: " + root_ +
                " is writable by other users; choose a private directory");
  // The permission is taken back so the rest of the test passes the check.
  fs::permissions(dir_.path, fs::perms::others_write, fs::perm_options::remove);

  // A directory put in the file's place after the check: the write fails whole, and says where.
  PreparedLocation prepared = prepareFileLocation("late.yaml", environment_);
  ASSERT_TRUE(prepared.location);
  // The directory appears after the check passed, so only the final rename can see it.
  fs::create_directory(dir_.path / "late.yaml");
  WriteOutcome outcome = writeFileBytes(*prepared.location, "x\n");
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcomeText(outcome),
            "Error creating file: rename " + root_ + "/late.yaml: Is a directory");
  // The two entries are the "taken" and "late.yaml" directories. A third would be a temporary file
  // left behind.
  EXPECT_EQ(everythingUnder(dir_.path).size(), 2u) << "a temporary file was left behind";
}

}  // namespace
