// The output location is checked before the first question: a location the writer would refuse
// ends the run at once with the writer's own line and status 2, no prompt shown and nothing made;
// one it accepts is made then and held, so nobody can take it while the questions are answered,
// and taken back when the run ends without a document. The directories of another user are those
// of a user with no account here, made by the test (as root) or taken on with setpriv. The same
// user reads what the process shows the others while it waits at a question: its command line,
// and (running as that user) whether its memory and environment are its own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interview/platforms.h"
#include "interview/questions.h"
#include "output/document_path.h"
#include "support/files.h"
#include "support/prompts.h"
#include "support/run.h"
#include "support/scripts.h"
#include "support/terminal.h"
#include "support/wait.h"
#include "text/replace_all.h"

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
using test_support::questionPrompt;
using test_support::run;
using test_support::Script;
using test_support::script;
using test_support::TempDir;
using test_support::TerminalLaunch;
using test_support::TerminalSession;

// The first question of the air-gapped interview, which every run here starts.
std::string firstPrompt() { return questionPrompt(kBaremetalPlatform, keys::kFQDN); }

constexpr uid_t kOtherUser = 12345;
constexpr uid_t kThirdUser = 23456;
// A group with no entry here, which the other user is given.
constexpr gid_t kSharedGroup = 4242;
constexpr char kSetpriv[] = "/usr/bin/setpriv";
constexpr char kSetfacl[] = "/usr/bin/setfacl";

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

// `path`, root's, with `mode` and the group `group`.
void makeShared(const fs::path& path, mode_t mode, gid_t group) {
  fs::create_directories(path);
  EXPECT_EQ(chown(path.c_str(), 0, group), 0) << path;
  EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// Runs `command` as the other user, in the shared group too; what it printed and its status.
Ending asOtherUser(std::vector<std::string> command) {
  std::string id = std::to_string(kOtherUser);
  std::vector<std::string> args = {"--reuid=" + id, "--regid=" + id,
                                   "--groups=" + std::to_string(kSharedGroup)};
  args.insert(args.end(), command.begin(), command.end());
  return run({.args = std::move(args), .program = kSetpriv});
}

// The program on a terminal of its own, run as `user` under the umask `mask`.
std::unique_ptr<TerminalSession> onTerminal(std::vector<std::string> args, uid_t user = 0,
                                            mode_t mask = 022) {
  args.insert(args.begin(), kProgram);
  std::vector<std::string> environment = test_support::environmentWith({"TERM=xterm"});
  return std::make_unique<TerminalSession>([args, environment, user, mask]() mutable {
    umask(mask);
    if (user != 0 && (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
                      setresuid(user, user, user) != 0)) {
      return 125;
    }
    std::vector<char*> argv = test_support::execArguments(args);
    std::vector<char*> envp = test_support::execArguments(environment);
    execve(argv[0], argv.data(), envp.data());
    return 127;
  });
}

// Whether `path` is gone within the wait's bound: what a signal leaves is taken away by another
// process just after.
bool goneSoon(const fs::path& path) {
  return eventually([&] { return !fs::exists(path); });
}

bool skipWithoutSetpriv() { return geteuid() != 0 || access(kSetpriv, X_OK) != 0; }

TEST(OutputLocation, RefusedBeforeTheFirstQuestion) {
  if (skipWithoutSetpriv()) GTEST_SKIP() << "needs root and setpriv (util-linux)";
  if (access(kSetfacl, X_OK) != 0) GTEST_SKIP() << "setfacl (acl) is not installed";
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
       "Error creating directory: mkdir @DIR@/notes: Not a directory\n"},
      {"a directory every user can write",
       [](const fs::path& base) {
         makeOpen(base / "open");
         return (base / "open" / "new").string();
       },
       "Error creating directory: @DIR@/open is writable by other users; choose a private "
       "directory\n"},
      {"a link to a directory every user can write",
       [](const fs::path& base) {
         makeOpen(base / "open");
         fs::create_directory_symlink("open", base / "link");
         return (base / "link" / "out.yaml").string();
       },
       "Error creating directory: @DIR@/open is writable by other users; choose a private "
       "directory\n"},
      {"a directory its group can write",
       [](const fs::path& base) {
         makeShared(base / "shared", 0775, kSharedGroup);
         return (base / "shared").string() + "/";
       },
       "Error creating directory: @DIR@/shared is writable by its group (gid 4242); choose a "
       "private directory\n"},
      {"a setgid directory its group can write, above the document's",
       [](const fs::path& base) {
         makeShared(base / "shared", 02775, kSharedGroup);
         return (base / "shared" / "new").string() + "/";
       },
       "Error creating directory: @DIR@/shared is writable by its group (gid 4242); choose a "
       "private directory\n"},
      {"a directory an access control list lets another user write",
       [](const fs::path& base) {
         // Owner and group root, a user private group: only the list's entry gives access.
         makeShared(base / "granted", 0755, 0);
         EXPECT_EQ(
             run({.args = {"-m", "u:12345:rwx", (base / "granted").string()}, .program = kSetfacl})
                 .status,
             0);
         return (base / "granted").string() + "/";
       },
       "Error creating directory: @DIR@/granted is writable by other users through its access "
       "control list (user:12345); choose a private directory\n"},
      {"a directory of another user",
       [](const fs::path& base) {
         giveTo(base / "theirs", kOtherUser);
         return (base / "theirs").string() + "/";
       },
       "Error creating directory: @DIR@/theirs is owned by another user (uid 12345); choose a "
       "directory of your own\n"},
      {"a directory of a third user, to another user",
       [](const fs::path& base) {
         giveTo(base / "theirs", kThirdUser);
         return (base / "theirs").string() + "/";
       },
       "Error creating directory: @DIR@/theirs is owned by another user (uid 23456); choose a "
       "directory of your own\n",
       kOtherUser},
      {"root's directory, where another user cannot make a directory",
       [](const fs::path& base) {
         fs::create_directories(base / "roots");
         return (base / "roots" / "new").string() + "/";
       },
       "Error creating directory: mkdir @DIR@/roots/new: Permission denied\n", kOtherUser},
      {"root's directory, where another user cannot make a file",
       [](const fs::path& base) {
         fs::create_directories(base / "roots");
         return (base / "roots").string() + "/";
       },
       "Error creating file: create a file in @DIR@/roots: Permission denied\n", kOtherUser},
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
    EXPECT_EQ(ending.out, replaceAll(c.line, "@DIR@", dir.path.string()));
    EXPECT_EQ(ending.out.find(firstPrompt()), std::string::npos) << "no question was asked";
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

TEST(OutputLocation, SharedDirectoriesNoOtherUserCanReplaceInAreAccepted) {
  if (geteuid() != 0) GTEST_SKIP() << "root's shared directories need root";
  const Script& s = script("baremetal_declined");
  struct Case {
    const char* name;
    mode_t mode;
    gid_t group;
  } cases[] = {
      {"sticky, every user may write", 01777, 0},
      {"sticky, its group may write", 01775, kSharedGroup},
      // root's group holds root alone here, as a user private group holds its user.
      {"its group may write, a user private group", 0775, 0},
  };
  ASSERT_EQ(getgrgid(0)->gr_mem[0], nullptr) << "the group root has members here";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path shared = dir.path / "shared";
    makeShared(shared, c.mode, c.group);
    Ending ending = run(declinedRun(dir.path, shared.string() + "/"));
    EXPECT_EQ(ending.status, 0) << ending.out;
    std::vector<fs::path> written = everythingUnder(shared);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(test_support::readFile(written[0]), expectedDocument(s, shared.string()));
  }
}

// A path through a link that means something only inside the process is followed, and the
// document and the line name the directory it led to, which means the same to everyone.
TEST(OutputLocation, AProcessOwnPathIsReplacedByTheDirectorysOwn) {
  const Script& s = script("baremetal_declined");
  TempDir dir;
  fs::create_directory(dir.path / "held");
  // Left open across exec, as a shell's `7<dir` would.
  int held = open((dir.path / "held").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  const std::string fd = std::to_string(held);
  for (const std::string& output : {std::string("/proc/self/cwd/out/"), "/proc/self/fd/" + fd + "/",
                                    "/dev/fd/" + fd + "/new/"}) {
    SCOPED_TRACE(output);
    Ending ending = run(declinedRun(dir.path, output));
    EXPECT_EQ(ending.status, 0) << ending.out;
    std::vector<fs::path> written;
    for (const fs::path& path : everythingUnder(dir.path)) {
      if (fs::is_regular_file(path)) written.push_back(path);
    }
    ASSERT_EQ(written.size(), 1u) << ending.out;
    const std::string directory = written[0].parent_path().string();
    EXPECT_EQ(test_support::readFile(written[0]), expectedDocument(s, directory));
    EXPECT_NE(ending.out.find("generated successfully at '" + written[0].string() + "'"),
              std::string::npos)
        << ending.out;
    fs::remove(written[0]);
  }
  close(held);
}

// Groups and users this test adds to the system's database, each with a name of its own, and
// removed with every entry they have (in /etc/group, /etc/gshadow, /etc/passwd) when it goes,
// whether the test passed or not.
class Accounts {
 public:
  Accounts() = default;
  ~Accounts() {
    for (const std::string& user : users_) tool("/usr/sbin/userdel", {user});
    for (const std::string& group : groups_) tool("/usr/sbin/groupdel", {group});
  }
  Accounts(const Accounts&) = delete;
  Accounts& operator=(const Accounts&) = delete;

  // A new group with the ID `gid`, which another group may have already; its name.
  std::string group(gid_t gid) {
    std::string name = nextName("g");
    if (tool("/usr/sbin/groupadd", {"-o", "-g", std::to_string(gid), name}))
      groups_.push_back(name);
    return name;
  }
  // A new user with the ID `uid` and no home, whose primary group is 100 (users); its name.
  std::string user(uid_t uid) {
    std::string name = nextName("u");
    if (tool("/usr/sbin/useradd",
             {"-M", "-N", "-o", "-g", "100", "-u", std::to_string(uid), name})) {
      users_.push_back(name);
    }
    return name;
  }
  // Adds `user` to `group`, in /etc/group and /etc/gshadow alike.
  static bool addMember(const std::string& group, const std::string& user) {
    return tool("/usr/bin/gpasswd", {"-a", user, group});
  }
  // Adds `user` to the members of `group` that /etc/gshadow lists, and only there.
  static bool addShadowMember(const std::string& group, const std::string& user) {
    std::string text = test_support::readFile("/etc/gshadow");
    size_t line = text.starts_with(group + ":") ? 0 : text.find("\n" + group + ":");
    if (line == std::string::npos) return false;
    if (line != 0) ++line;
    size_t end = text.find('\n', line);
    std::string entry = text.substr(line, end - line);
    entry += entry.ends_with(":") ? user : "," + user;
    text.replace(line, end - line, entry);
    const std::string temporary = "/etc/gshadow.setupsmith-test";
    test_support::writeFile(temporary, text);
    struct stat status;
    if (stat("/etc/gshadow", &status) != 0 || chown(temporary.c_str(), 0, status.st_gid) != 0 ||
        chmod(temporary.c_str(), status.st_mode & 07777) != 0) {
      return false;
    }
    return rename(temporary.c_str(), "/etc/gshadow") == 0;
  }
  // Gives `group` a password to join it by.
  static bool setPassword(const std::string& group) {
    return tool("/usr/sbin/groupmod", {"-p", "$6$salt$notarealhash", group});
  }

 private:
  static bool tool(const char* program, std::vector<std::string> args) {
    Ending ending = run({.args = std::move(args), .program = program});
    EXPECT_EQ(ending.status, 0) << program << ": " << ending.out << ending.err;
    return ending.status == 0;
  }
  std::string nextName(const char* kind) {
    return "sst" + std::to_string(getpid()) + kind + std::to_string(++count_);
  }

  std::vector<std::string> groups_;
  std::vector<std::string> users_;
  int count_ = 0;
};

bool skipWithoutAccountTools() {
  return geteuid() != 0 || access("/usr/sbin/groupadd", X_OK) != 0 ||
         access("/usr/bin/gpasswd", X_OK) != 0 || access("/usr/sbin/useradd", X_OK) != 0;
}

TEST(OutputLocation, GroupWriteIsTheOwnersOnlyWhenTheWholeGroupDatabaseSaysSo) {
  if (skipWithoutAccountTools()) GTEST_SKIP() << "needs root, groupadd, useradd and gpasswd";
  // IDs of this process's own, so that test runs side by side do not meet.
  const gid_t base = 50000 + static_cast<gid_t>(getpid() % 5000) * 4;
  struct Case {
    const char* name;
    // Makes the group, with the accounts of `accounts`; returns its ID.
    std::function<gid_t(Accounts& accounts, gid_t gid)> make;
    bool accepted;
  } cases[] = {
      {"root its only member",
       [](Accounts& accounts, gid_t gid) {
         Accounts::addMember(accounts.group(gid), "root");
         return gid;
       },
       true},
      {"a second entry with the same ID and another member",
       [](Accounts& accounts, gid_t gid) {
         Accounts::addMember(accounts.group(gid), "root");
         Accounts::addMember(accounts.group(gid), accounts.user(kOtherUser));
         return gid;
       },
       false},
      {"another member listed in /etc/gshadow only",
       [](Accounts& accounts, gid_t gid) {
         std::string group = accounts.group(gid);
         Accounts::addMember(group, "root");
         EXPECT_TRUE(Accounts::addShadowMember(group, accounts.user(kOtherUser)));
         return gid;
       },
       false},
      {"no member at all",
       [](Accounts& accounts, gid_t gid) {
         accounts.group(gid);
         return gid;
       },
       false},
      {"a password to join it by",
       [](Accounts& accounts, gid_t gid) {
         std::string group = accounts.group(gid);
         Accounts::addMember(group, "root");
         EXPECT_TRUE(Accounts::setPassword(group));
         return gid;
       },
       false},
  };
  gid_t gid = base;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Accounts accounts;
    TempDir dir;
    const fs::path shared = dir.path / "shared";
    makeShared(shared, 0775, c.make(accounts, gid++));
    struct stat status;
    ASSERT_EQ(stat(shared.c_str(), &status), 0);
    Ending ending = run(declinedRun(dir.path, shared.string() + "/"));
    if (c.accepted) {
      EXPECT_EQ(ending.status, 0) << ending.out;
      EXPECT_EQ(everythingUnder(shared).size(), 1u);
    } else {
      EXPECT_EQ(ending.status, 2);
      EXPECT_EQ(ending.out, "Error creating directory: " + shared.string() +
                                " is writable by its group (gid " + std::to_string(status.st_gid) +
                                "); choose a private directory\n");
      EXPECT_TRUE(everythingUnder(shared).empty());
    }
  }
}

TEST(OutputLocation, AccessControlListsAsTheKernelAppliesThem) {
  if (geteuid() != 0 || access(kSetfacl, X_OK) != 0) GTEST_SKIP() << "needs root and setfacl";
  struct Case {
    const char* name;
    std::vector<std::string> setfacl;
    std::string problem;  // empty: accepted
  } cases[] = {
      {"no entry grants write", {"-n", "-m", "u:12345:r-x,m::rwx"}, ""},
      {"the owner's own entry", {"-m", "u:0:rwx"}, ""},
      {"a grant the mask takes away", {"-n", "-m", "u:12345:rwx,m::r-x"}, ""},
      {"a grant",
       {"-m", "u:12345:rwx"},
       " is writable by other users through its access control list (user:12345); choose a "
       "private directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path listed = dir.path / "listed";
    makeShared(listed, 0755, 0);
    std::vector<std::string> args = c.setfacl;
    args.push_back(listed.string());
    ASSERT_EQ(run({.args = args, .program = kSetfacl}).status, 0);
    Ending ending = run(declinedRun(dir.path, listed.string() + "/"));
    if (c.problem.empty()) {
      EXPECT_EQ(ending.status, 0) << ending.out;
      EXPECT_EQ(everythingUnder(listed).size(), 1u);
    } else {
      EXPECT_EQ(ending.status, 2);
      EXPECT_EQ(ending.out, "Error creating directory: " + listed.string() + c.problem + "\n");
    }
  }
}

TEST(OutputLocation, ADefaultAccessControlListReachesNothingItMakes) {
  if (geteuid() != 0 || access(kSetfacl, X_OK) != 0) GTEST_SKIP() << "needs root and setfacl";
  TempDir dir;
  const fs::path parent = dir.path / "inheriting";
  makeShared(parent, 0755, 0);
  ASSERT_EQ(run({.args = {"-d", "-m", "u:12345:rwx", parent.string()}, .program = kSetfacl}).status,
            0);
  Ending ending = run(declinedRun(dir.path, (parent / "new").string() + "/"));
  EXPECT_EQ(ending.status, 0) << ending.out;
  std::vector<fs::path> made = everythingUnder(parent);
  ASSERT_EQ(made.size(), 2u);
  for (const fs::path& path : made) {
    SCOPED_TRACE(path);
    for (const char* list : {"system.posix_acl_access", "system.posix_acl_default"}) {
      EXPECT_LT(getxattr(path.c_str(), list, nullptr, 0), 0) << list;
      EXPECT_EQ(errno, ENODATA) << list;
    }
  }
}

// A shared directory like /tmp, where the other user may make names, with the document's directory
// still to be made in it.
class MadeBeforeTheFirstQuestion : public testing::Test {
 protected:
  void SetUp() override {
    if (skipWithoutSetpriv()) GTEST_SKIP() << "needs root and setpriv (util-linux)";
    chmod(dir_.path.c_str(), 0755);
    makeShared(shared_, 01777, 0);
    // A group-writable directory is what this umask made before.
    terminal_ = onTerminal(commandLine(script_, out_.string() + "/"), 0, 002);
    ASSERT_TRUE(terminal_->started());
    ASSERT_TRUE(terminal_->readUntil(firstPrompt())) << terminal_->output;
  }

  const Script& script_ = script("baremetal_declined");
  TempDir dir_;
  const fs::path shared_ = dir_.path / "shared";
  const fs::path out_ = shared_ / "out";
  std::unique_ptr<TerminalSession> terminal_;
};

TEST_F(MadeBeforeTheFirstQuestion, SoNobodyCanTakeItMeanwhile) {
  struct stat status;
  ASSERT_EQ(stat(out_.c_str(), &status), 0) << "not made before the first question";
  EXPECT_EQ(status.st_uid, 0u);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
  // What the other user did before: make the directory, to own it when the document comes.
  Ending squat = asOtherUser({"mkdir", out_.string()});
  EXPECT_NE(squat.status, 0);

  for (const std::string& answer : answers(script_)) terminal_->type(answer + "\r");
  int ended = terminal_->finish();
  EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << terminal_->output;
  std::vector<fs::path> written = everythingUnder(out_);
  ASSERT_EQ(written.size(), 1u) << terminal_->output;
  EXPECT_EQ(test_support::readFile(written[0]), expectedDocument(script_, out_.string()));
}

TEST_F(MadeBeforeTheFirstQuestion, AndTakenBackAfterCtrlC) {
  ASSERT_TRUE(fs::is_directory(out_)) << "not made before the first question";
  terminal_->type("ctl.exa");
  terminal_->type(std::string(1, static_cast<char>(terminal_->initialSettings().c_cc[VINTR])));
  int ended = terminal_->finish();
  EXPECT_TRUE(WIFSIGNALED(ended) && WTERMSIG(ended) == SIGINT) << ended;
  EXPECT_TRUE(goneSoon(out_));
  EXPECT_TRUE(everythingUnder(shared_).empty());
}

// The processes of the program, other than those of `except`, that hold a descriptor of
// something under `directory`: the helper a run leaves to take its directories back.
std::vector<pid_t> helpersUnder(const fs::path& directory, const std::vector<pid_t>& except) {
  std::vector<pid_t> found;
  const fs::path program = fs::canonical(kProgram);
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    if (std::find(except.begin(), except.end(), pid) != except.end()) continue;
    std::error_code error;
    if (fs::read_symlink(entry.path() / "exe", error) != program) continue;
    for (const auto& fd : fs::directory_iterator(entry.path() / "fd", error)) {
      if (fs::read_symlink(fd.path(), error).string().starts_with(directory.string())) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

// Whether no helper is left under `directory` within the wait's bound.
bool helpersGoneSoon(const fs::path& directory, const std::vector<pid_t>& except) {
  return eventually([&] { return helpersUnder(directory, except).empty(); });
}

// Runs of the declined interview at terminals of their own, all writing to `output`.
struct Waiting {
  std::unique_ptr<TerminalSession> terminal;

  explicit Waiting(const std::string& output) {
    terminal = onTerminal(commandLine(script("baremetal_declined"), output));
  }
  bool waiting() { return terminal->started() && terminal->readUntil(firstPrompt()); }
  // Answers every question; the wait status.
  int answerAll() {
    for (const std::string& answer : answers(script("baremetal_declined"))) {
      terminal->type(answer + "\r");
    }
    return terminal->finish();
  }
  // Ctrl-D at the first question: the input has ended; the wait status.
  int endInput() {
    terminal->type(std::string(1, static_cast<char>(terminal->initialSettings().c_cc[VEOF])));
    return terminal->finish();
  }
  // Ctrl-C: the signal ends it and its helper takes the directories back; the wait status.
  int interrupt() {
    terminal->type(std::string(1, static_cast<char>(terminal->initialSettings().c_cc[VINTR])));
    return terminal->finish();
  }
};

bool exited(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

TEST(Cleanup, TwoRunsOnOneNewDirectoryKeepItUntilTheLastEnds) {
  TempDir dir;
  const fs::path two = dir.path / "vic" / "two";
  for (bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "the first ended by Ctrl-C" : "the first at the end of its input");
    Waiting first(two.string() + "/");
    ASSERT_TRUE(first.waiting()) << first.terminal->output;
    Waiting second(two.string() + "/");
    ASSERT_TRUE(second.waiting()) << second.terminal->output;
    int ended = bySignal ? first.interrupt() : first.endInput();
    EXPECT_TRUE(bySignal ? WIFSIGNALED(ended) : exited(ended, 2)) << ended;
    ASSERT_TRUE(helpersGoneSoon(dir.path, {second.terminal->pid()}));
    EXPECT_TRUE(fs::is_directory(two)) << "taken from the run that holds it";

    EXPECT_TRUE(exited(second.answerAll(), 0)) << second.terminal->output;
    std::vector<fs::path> written = everythingUnder(two);
    ASSERT_EQ(written.size(), 1u) << second.terminal->output;
    EXPECT_EQ(test_support::readFile(written[0]),
              expectedDocument(script("baremetal_declined"), two.string()));
    fs::remove_all(dir.path / "vic");
  }
}

TEST(Cleanup, ADirectorySwappedInUnderTheSameNameStays) {
  TempDir dir;
  const fs::path two = dir.path / "vic" / "two";
  for (bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "ended by Ctrl-C" : "at the end of its input");
    Waiting run(two.string() + "/");
    ASSERT_TRUE(run.waiting()) << run.terminal->output;
    // The owner moves the directory made aside and puts another under its name.
    fs::rename(two, dir.path / "vic" / "aside");
    fs::create_directory(two);
    int ended = bySignal ? run.interrupt() : run.endInput();
    EXPECT_TRUE(bySignal ? WIFSIGNALED(ended) : exited(ended, 2)) << ended;
    ASSERT_TRUE(helpersGoneSoon(dir.path, {}));
    EXPECT_TRUE(fs::is_directory(two));
    fs::remove_all(dir.path / "vic");
  }
}

TEST(Cleanup, AKilledHelperDoesNotEndTheRun) {
  TempDir dir;
  const fs::path out = dir.path / "out";
  Waiting run(out.string() + "/");
  ASSERT_TRUE(run.waiting()) << run.terminal->output;
  // The helper takes hold of the directory it watches once the run has told it of it.
  std::vector<pid_t> helpers;
  ASSERT_TRUE(eventually([&] {
    helpers = helpersUnder(dir.path, {run.terminal->pid()});
    return !helpers.empty();
  }));
  ASSERT_EQ(helpers.size(), 1u);
  ASSERT_EQ(kill(helpers[0], SIGKILL), 0);
  ASSERT_TRUE(helpersGoneSoon(dir.path, {run.terminal->pid()}));
  int ended = run.answerAll();
  EXPECT_TRUE(exited(ended, 0)) << ended << run.terminal->output;
  EXPECT_NE(run.terminal->output.find("generated successfully"), std::string::npos)
      << run.terminal->output;
  EXPECT_EQ(everythingUnder(out).size(), 1u);
}

TEST(PathsThatAreTrue, AMovedDirectoryGetsNoDocumentAndTheLineSaysWhereItIs) {
  TempDir dir;
  const fs::path two = dir.path / "vic" / "two";
  Waiting run(two.string() + "/");
  ASSERT_TRUE(run.waiting()) << run.terminal->output;
  const fs::path moved = dir.path / "vic" / "moved";
  fs::rename(two, moved);
  int ended = run.answerAll();
  EXPECT_TRUE(exited(ended, 2)) << ended;
  EXPECT_NE(run.terminal->output.find(test_support::onScreen(
                "Error creating file: " + two.string() +
                " no longer leads to the directory prepared for it, which is now " +
                moved.string() + "\n")),
            std::string::npos)
      << run.terminal->output;
  EXPECT_EQ(run.terminal->output.find("generated successfully"), std::string::npos);
  for (const fs::path& path : everythingUnder(dir.path)) {
    EXPECT_TRUE(fs::is_directory(path)) << path;
  }
}

// Another user's links, in a sticky directory, at the names of the coming seconds' documents:
// the document takes the first free numbered name instead, and the line names it.
TEST(PathsThatAreTrue, NamesAnotherUserHoldsDoNotStopTheWrite) {
  if (skipWithoutSetpriv()) GTEST_SKIP() << "needs root and setpriv (util-linux)";
  const Script& s = script("baremetal_declined");
  TempDir dir;
  chmod(dir.path.c_str(), 0755);
  const fs::path shared = dir.path / "shared";
  makeShared(shared, 01777, 0);
  std::time_t now = std::time(nullptr);
  for (std::time_t second = now - 1; second <= now + 120; ++second) {
    const fs::path link = shared / ("config-" + documentTimestamp(second) + ".yaml");
    ASSERT_EQ(symlink("/nowhere", link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), kThirdUser, kThirdUser), 0);
  }
  const fs::path taken = shared / ("config-" + documentTimestamp(now) + "-1.yaml");
  ASSERT_EQ(symlink("/nowhere", taken.c_str()), 0);
  ASSERT_EQ(lchown(taken.c_str(), kThirdUser, kThirdUser), 0);

  Ending ending = run(declinedRun(dir.path, shared.string() + "/", kOtherUser));
  EXPECT_EQ(ending.status, 0) << ending.out;
  std::vector<fs::path> written;
  for (const fs::path& path : everythingUnder(shared)) {
    if (!fs::is_symlink(path)) written.push_back(path);
  }
  ASSERT_EQ(written.size(), 1u) << ending.out;
  const std::string name = written[0].filename().string();
  EXPECT_TRUE(name.ends_with("-1.yaml") || name.ends_with("-2.yaml")) << name;
  EXPECT_TRUE(
      ending.out.ends_with("generated successfully at '" + written[0].string() + "'!\x1b[0m\n"))
      << ending.out;
  EXPECT_EQ(test_support::readFile(written[0]), expectedDocument(s, shared.string()));
}

TEST(PathsThatAreTrue, ClosedStandardDescriptorsTakeNothingElsesPlace) {
  const Script& s = script("baremetal_declined");
  for (int closed : {0, 1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
    TempDir dir;
    const fs::path out = dir.path / "out";
    Launch launch = declinedRun(dir.path, out.string() + "/");
    launch.beforeExec = [closed] { close(closed); };
    Ending ending = run(launch);
    std::vector<fs::path> written = everythingUnder(out);
    if (closed == 0) {
      EXPECT_EQ(ending.status, 2);
      EXPECT_EQ(ending.err, "\n" + std::string(test_support::kInputEnded));
      EXPECT_FALSE(fs::exists(out));
      continue;
    }
    EXPECT_EQ(ending.status, 0) << ending.out << ending.err;
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(test_support::readFile(written[0]), expectedDocument(s, out.string()));
    EXPECT_EQ(closed == 1 ? ending.out : ending.err, "");
  }
}

TEST(WhileWaitingAtAQuestion, TheCommandLineShowsNoPassword) {
  if (skipWithoutSetpriv()) GTEST_SKIP() << "needs root and setpriv (util-linux)";
  TempDir dir;
  const fs::path out = dir.path / "out";
  std::unique_ptr<TerminalSession> terminal = onTerminal(
      {"baremetal", "--password=FirstPassword", "-o", out.string(), "--password", "TopSecretPw"});
  ASSERT_TRUE(terminal->started());
  ASSERT_TRUE(terminal->readUntil(firstPrompt())) << terminal->output;

  Ending cmdline = asOtherUser({"cat", "/proc/" + std::to_string(terminal->pid()) + "/cmdline"});
  EXPECT_EQ(cmdline.status, 0);
  std::string shown = replaceAll(cmdline.out, std::string(1, '\0'), " ");
  EXPECT_NE(shown.find("baremetal --password=xxxxxxxxxxxxx -o"), std::string::npos) << shown;
  EXPECT_NE(shown.find("--password xxxxxxxxxxx "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Password"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("TopSecret"), std::string::npos) << shown;

  terminal->type("ctl.example.com\r");
  terminal->type("no\r");
  int ended = terminal->finish();
  EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << terminal->output;
  std::vector<fs::path> written = everythingUnder(out);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_NE(test_support::readFile(written[0]).find("VG9wU2VjcmV0UHc="), std::string::npos)
      << "the password given is still the one used";
}

// "-o --password --password SECRETY": the first --password is the output path, the second the
// flag, and its value the one to hide.
TEST(WhileWaitingAtAQuestion, TheWordHiddenIsTheOneThePasswordWasTakenFrom) {
  if (skipWithoutSetpriv()) GTEST_SKIP() << "needs root and setpriv (util-linux)";
  TempDir dir;
  std::unique_ptr<TerminalSession> terminal = std::make_unique<TerminalSession>(TerminalLaunch{
      .args = {"baremetal", "-o", "--password", "--password", "SECRETY"}, .directory = dir.path});
  ASSERT_TRUE(terminal->started());
  ASSERT_TRUE(terminal->readUntil(firstPrompt())) << terminal->output;
  Ending cmdline = asOtherUser({"cat", "/proc/" + std::to_string(terminal->pid()) + "/cmdline"});
  std::string shown = replaceAll(cmdline.out, std::string(1, '\0'), " ");
  EXPECT_NE(shown.find("baremetal -o --password --password xxxxxxx "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("SECRETY"), std::string::npos) << shown;
  terminal->sendSignal(SIGTERM);
  EXPECT_NE(terminal->finish(), -1);
}

TEST(WhileWaitingAtAQuestion, TheProcessIsNotDumpable) {
  if (skipWithoutSetpriv()) GTEST_SKIP() << "needs root and setpriv (util-linux)";
  TempDir dir;
  chmod(dir.path.c_str(), 0755);
  const fs::path theirs = dir.path / "theirs";
  giveTo(theirs, kOtherUser);
  std::unique_ptr<TerminalSession> terminal =
      onTerminal({"baremetal", "-o", theirs.string() + "/"}, kOtherUser);
  ASSERT_TRUE(terminal->started());
  ASSERT_TRUE(terminal->readUntil(firstPrompt())) << terminal->output;

  // The entries of a process that is not dumpable belong to root (all but its directory, which
  // keeps its user's ID for ps), so a process of the same user may not read its environment,
  // nor trace it or read its memory.
  const std::string proc = "/proc/" + std::to_string(terminal->pid());
  struct stat status;
  ASSERT_EQ(stat((proc + "/environ").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0u);
  Ending environ = asOtherUser({"cat", proc + "/environ"});
  EXPECT_NE(environ.status, 0);
  EXPECT_EQ(environ.out, "");
  terminal->sendSignal(SIGTERM);
  EXPECT_NE(terminal->finish(), -1);
}

}  // namespace
