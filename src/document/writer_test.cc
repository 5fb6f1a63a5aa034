#include "document/writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "document/render.h"
#include "document/test_records.h"
#include "output/document_path.h"
#include "output/testing/output_fixture.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

using output_testing::kStamp;
using output_testing::lineOf;
using test_support::readFile;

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

TEST_F(WriterTest, AnOutputFailureIsItsOutcomeAndLeavesTheRecordBe) {
  // Refused before the write: the path is relative and the working directory unknown.
  WriteEnvironment lost = environment_;
  lost.workingDirectory.clear();
  lost.workingDirectoryError = ENOENT;
  ConfigData data = minimalRecord();
  WriteOutcome outcome = writeConfigYAML(data, eksLayout, "config.yaml", lost);
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(lineOf(outcome),
            "Error determining absolute file path: getcwd: No such file or directory\n");
  EXPECT_EQ(data.ArchiveDirectory, "/home/op") << "untouched";

  // Refused at the write: the prepared directory is gone.
  PreparedLocation prepared = prepareOutputLocation("made/", environment_);
  ASSERT_TRUE(prepared.location) << lineOf(prepared.failure);
  fs::remove(root_ + "/made");
  outcome = writeConfigYAML(data, eksLayout, *prepared.location, environment_);
  EXPECT_EQ(lineOf(outcome), "Error creating file: " + root_ +
                                 "/made no longer leads to the directory prepared for it, which "
                                 "has been removed\n");
  EXPECT_EQ(data.ArchiveDirectory, "/home/op") << "untouched";
}

}  // namespace
