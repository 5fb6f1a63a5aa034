// The end of input anywhere in an interview: after every answer of every script, and in the
// middle of every answer but the last. Each cut ends with status 2 and the one message, and
// leaves nothing behind: no document, no temporary file, no directory. Input that cannot be
// read at all ends the same way, with its own message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "interview/platforms.h"
#include "interview/questions.h"
#include "support/files.h"
#include "support/prompts.h"
#include "support/run.h"
#include "support/scripts.h"

namespace {

using test_support::allScripts;
using test_support::answers;
using test_support::commandLine;
using test_support::Ending;
using test_support::everythingUnder;
using test_support::joined;
using test_support::kInputEnded;
using test_support::occurrences;
using test_support::printedPrompt;
using test_support::run;
using test_support::Script;
using test_support::script;
using test_support::TempDir;
using test_support::trustTestRoot;

class InputEnds : public testing::TestWithParam<Script> {};

TEST_P(InputEnds, AnyCutEndsWithStatus2AndLeavesNothing) {
  const Script& s = GetParam();
  const std::vector<std::string> lines = answers(s);
  TempDir dir;
  const std::string out = (dir.path / "out").string();
  for (size_t kept = 0; kept < lines.size(); ++kept) {
    std::vector<std::string> before(lines.begin(), lines.begin() + kept);
    // The last answer typed without its line feed completes the interview.
    bool canCutInside = !lines[kept].empty() && kept + 1 < lines.size();
    for (bool inside : {false, true}) {
      if (inside && !canCutInside) continue;
      std::string input = joined(before) + (inside ? lines[kept] : "");
      SCOPED_TRACE("input: " + std::to_string(kept) + " answers" +
                   (inside ? " and the next without its line feed" : ""));
      Ending ending = run({.args = commandLine(s, out),
                           .input = input,
                           .directory = dir.path,
                           .environment = trustTestRoot()});
      EXPECT_EQ(ending.status, 2);
      EXPECT_EQ(occurrences(ending.err, kInputEnded), 1u) << ending.err;
      EXPECT_TRUE(ending.err.ends_with(kInputEnded)) << ending.err;
      EXPECT_EQ(ending.out.find("generated successfully"), std::string::npos);
      EXPECT_EQ(ending.out.find("input ended"), std::string::npos);
      EXPECT_TRUE(everythingUnder(dir.path).empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, InputEnds, testing::ValuesIn(allScripts()),
                         [](const testing::TestParamInfo<Script>& info) {
                           return std::string(info.param.name);
                         });

TEST(InputError, EndsTheRunWithOneMessageAndLeavesNothing) {
  const Script& s = script("baremetal_declined");
  TempDir dir;
  // Standard input opened on a directory: its first read fails with EISDIR.
  Ending ending = run({.args = commandLine(s, (dir.path / "out").string()),
                       .directory = dir.path,
                       .environment = trustTestRoot(),
                       .beforeExec = [] {
                         int directory = open("/", O_RDONLY | O_DIRECTORY);
                         dup2(directory, STDIN_FILENO);
                       }});
  EXPECT_EQ(ending.status, 2);
  // As at the end of input, a line feed first ends the prompt's line.
  EXPECT_EQ(ending.err,
            "\nsetupsmith: cannot read standard input: Is a directory; no file was written\n");
  // The first question, as printed.
  EXPECT_EQ(ending.out, printedPrompt(*s.platform, keys::kFQDN));
  EXPECT_TRUE(everythingUnder(dir.path).empty());
}

}  // namespace
