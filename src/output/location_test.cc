// The preparation of a file's directory before the first question, and its cleanup when the run
// ends without a file.
#include "output/location.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "output/testing/output_fixture.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using output_testing::lineOf;
using test_support::writeFile;

class LocationTest : public output_testing::OutputTest {};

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
  environment_.workingDirectory.clear();
  environment_.workingDirectoryError = ENOENT;
  EXPECT_EQ(refusal("config.yaml"),
            "Error determining absolute file path: getcwd: No such file or directory\n");
}

TEST_F(LocationTest, AProcessThatEndsWithoutDestructorsHasItsDirectoriesTakenBack) {
  int pipeFDs[2];
  ASSERT_EQ(pipe(pipeFDs), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFDs[0]);
    PreparedLocation prepared = prepareOutputLocation("made/in/turn/", environment_);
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
  waitpid(child, nullptr, 0);
  EXPECT_EQ(made, 'y');
  for (int waited = 0; waited < 500 && fs::exists(root_ + "/made"); ++waited) usleep(10'000);
  EXPECT_FALSE(fs::exists(root_ + "/made"));
}

TEST_F(LocationTest, ALaterPreparationLeavesTheEarlierOnesCleanupWhole) {
  // The later one's helper process must hold nothing of the earlier one's directory, whose lock
  // would stop that cleanup; the race is narrow, so it is given many chances.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    {
      PreparedLocation first = prepareOutputLocation("first/made/", environment_);
      ASSERT_TRUE(first.location) << lineOf(first.failure);
      PreparedLocation second = prepareFileLocation("second/answers.yaml", environment_);
      ASSERT_TRUE(second.location) << lineOf(second.failure);
    }
    EXPECT_FALSE(fs::exists(root_ + "/first"));
    EXPECT_FALSE(fs::exists(root_ + "/second"));
  }
}

}  // namespace
