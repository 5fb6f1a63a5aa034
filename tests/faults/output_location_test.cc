// The output location is checked before the first question: a location the writer would refuse
// ends the run at once with the writer's own line and status 2, no prompt shown and nothing made.
// The directories of another user are those of a user with no account here, made by the test
// (as root) or taken on with setpriv.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run.h"
#include "support/scripts.h"
#include "support/terminal.h"
#include "text/replace_all.h"

namespace {

namespace fs = std::filesystem;
using test_support::answers;
using test_support::commandLine;
using test_support::Ending;
using test_support::everythingUnder;
using test_support::expectedDocument;
using test_support::joined;
using test_support::kFqdnPrompt;
using test_support::kProgram;
using test_support::Launch;
using test_support::run;
using test_support::Script;
using test_support::script;
using test_support::TempDir;
using test_support::TerminalLaunch;
using test_support::TerminalSession;

constexpr uid_t kOtherUser = 12345;
constexpr uid_t kThirdUser = 23456;
constexpr char kSetpriv[] = "/usr/bin/setpriv";

std::vector<fs::path> listing(const fs::path& directory) {
  std::vector<fs::path> paths = everythingUnder(directory);
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The declined baremetal interview writing to `output`, as `user` (through setpriv) when given.
Launch declinedRun(const fs::path& directory, const std::string& output, uid_t user = 0) {
  const Script& s = script("baremetal_declined");
  Launch launch{
      .args = commandLine(s, output), .input = joined(answers(s)), .directory = directory};
  if (user != 0) {
    std::string id = std::to_string(user);
    std::vector<std::string> args = {"--reuid=" + id, "--regid=" + id, "--clear-groups", kProgram};
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    launch.args = std::move(args);
    launch.program = kSetpriv;
  }
  return launch;
}

void makeOpen(const fs::path& path) {
  fs::create_directories(path);
  chmod(path.c_str(), 0777);
}

void giveTo(const fs::path& path, uid_t user) {
  fs::create_directories(path);
  ASSERT_EQ(chown(path.c_str(), user, user), 0) << path;
}

TEST(OutputLocation, RefusedBeforeTheFirstQuestion) {
  if (geteuid() != 0) GTEST_SKIP() << "directories of another user need root";
  if (access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is not installed";
  struct Case {
    const char* name;
    // Makes the location under `base`; returns the output path.
    std::function<std::string(const fs::path& base)> make;
    // The line, with @ for `base`.
    std::string line;
    uid_t user = 0;
  } cases[] = {
      {"a file where a directory must be",
       [](const fs::path& base) {
         test_support::writeFile(base / "notes", "a file\n");
         return (base / "notes").string();
       },
       "Error creating directory: mkdir @/notes: Not a directory\n"},
      {"a directory every user can write",
       [](const fs::path& base) {
         makeOpen(base / "open");
         return (base / "open" / "new").string();
       },
       "Error creating directory: @/open is writable by other users; choose a private directory\n"},
      {"a link to a directory every user can write",
       [](const fs::path& base) {
         makeOpen(base / "open");
         fs::create_directory_symlink("open", base / "link");
         return (base / "link" / "out.yaml").string();
       },
       "Error creating directory: @/open is writable by other users; choose a private directory\n"},
      {"a directory of another user",
       [](const fs::path& base) {
         giveTo(base / "theirs", kOtherUser);
         return (base / "theirs").string() + "/";
       },
       "Error creating directory: @/theirs is owned by another user (uid 12345); choose a "
       "directory of your own\n"},
      {"a directory of a third user, to another user",
       [](const fs::path& base) {
         giveTo(base / "theirs", kThirdUser);
         return (base / "theirs").string() + "/";
       },
       "Error creating directory: @/theirs is owned by another user (uid 23456); choose a "
       "directory of your own\n",
       kOtherUser},
      {"root's directory, where another user cannot make a directory",
       [](const fs::path& base) {
         fs::create_directories(base / "roots");
         return (base / "roots" / "new").string() + "/";
       },
       "Error creating directory: mkdir @/roots/new: Permission denied\n", kOtherUser},
      {"root's directory, where another user cannot make a file",
       [](const fs::path& base) {
         fs::create_directories(base / "roots");
         return (base / "roots").string() + "/";
       },
       "Error creating file: create a file in @/roots: Permission denied\n", kOtherUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Another user must be able to reach what the case makes.
    chmod(dir.path.c_str(), 0755);
    std::string output = c.make(dir.path);
    std::vector<fs::path> before = listing(dir.path);
    Ending ending = run(declinedRun(dir.path, output, c.user));
    EXPECT_EQ(ending.status, 2);
    EXPECT_EQ(ending.out, replaceAll(c.line, "@", dir.path.string()));
    EXPECT_EQ(ending.out.find(kFqdnPrompt), std::string::npos) << "no question was asked";
    EXPECT_EQ(ending.err, "");
    EXPECT_EQ(listing(dir.path), before) << "nothing made";
  }
}

TEST(OutputLocation, TheSudoUsersDirectoryAndTheirOwnAreAccepted) {
  if (geteuid() != 0) GTEST_SKIP() << "directories of another user need root";
  if (access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is not installed";
  const Script& s = script("baremetal_declined");
  TempDir dir;
  chmod(dir.path.c_str(), 0755);
  const fs::path theirs = dir.path / "theirs";
  giveTo(theirs, kOtherUser);

  Launch asRoot = declinedRun(dir.path, theirs.string());
  asRoot.environment = {"SUDO_UID"};
  EXPECT_EQ(run(asRoot).status, 2) << "outside sudo another user's directory is refused";

  Launch forThem = asRoot;
  forThem.environment = {"SUDO_UID=" + std::to_string(kOtherUser)};
  Launch asThem = declinedRun(dir.path, theirs.string(), kOtherUser);
  asThem.environment = {"SUDO_UID"};
  for (const Launch& launch : {forThem, asThem}) {
    Ending ending = run(launch);
    EXPECT_EQ(ending.status, 0) << ending.out;
    std::vector<fs::path> written = everythingUnder(theirs);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(test_support::readFile(written[0]), expectedDocument(s, theirs.string()));
    struct stat status;
    ASSERT_EQ(stat(written[0].c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_uid, launch.program.empty() ? 0u : kOtherUser);
    fs::remove(written[0]);
  }
}

TEST(OutputLocation, AtATerminalTheLineComesBeforeAnyPrompt) {
  TempDir dir;
  makeOpen(dir.path / "open");
  TerminalSession terminal(
      TerminalLaunch{.args = {"eks", "-o", "open/"}, .directory = dir.path, .environment = {}});
  ASSERT_TRUE(terminal.started());
  int status = terminal.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_EQ(terminal.output,
            test_support::onScreen("Error creating directory: " + (dir.path / "open").string() +
                                   " is writable by other users; choose a private directory\n"));
  EXPECT_TRUE(terminal.lineModeWithEcho());
}

}  // namespace
