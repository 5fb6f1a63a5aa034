// setupsmith's command line through the built program: help texts, error reports and exit
// statuses byte for byte on both streams and in their interleaving, and completion in real
// shells (bash with bash-completion, zsh, fish) with the program first on PATH.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/run.h"
#include "support/scripts.h"
#include "support/terminal.h"
#include "text/replace_all.h"

namespace {

namespace fs = std::filesystem;
using test_support::Ending;
using test_support::kInputEnded;
using test_support::kProgram;
using test_support::Launch;
using test_support::onScreen;
using test_support::TempDir;
using test_support::TerminalSession;

// ---------------------------------------------------------------------------------------------
// Running the program

struct Outcome {
  // Status of the run with one pipe per stream; run() expects the shared-pipe run to end with the
  // same one.
  int status = -1;
  // Standard output and standard error of the run with one pipe per stream.
  std::string out, err;
  std::string transcript;  // both streams through one pipe, in the order written
};

// Runs setupsmith with `args` twice, once with a pipe per stream and once with one pipe for both.
Outcome run(const std::vector<std::string>& args, Launch launch = {}) {
  // launch is taken by value, so setting args and then sharedPipe changes only this copy, and any
  // args the caller put in it are replaced.
  launch.args = args;
  Ending apart = test_support::run(launch);
  // The second run is a separate run of the program, so anything it does outside its streams, such
  // as writing files, happens twice.
  launch.sharedPipe = true;
  Ending together = test_support::run(launch);
  // A status mismatch is reported but does not stop the test; the returned status is the first
  // run's, and of the second only its combined output is kept.
  EXPECT_EQ(apart.status, together.status);
  return {apart.status, apart.out, apart.err, together.out};
}

// Each argument goes in brackets so empty words and spaces stay visible: {"-o", ""} gives
// "setupsmith [-o] []".
std::string label(const std::vector<std::string>& args) {
  std::string text = "setupsmith";
  for (const std::string& arg : args) text += " [" + arg + "]";
  return text;
}

// ---------------------------------------------------------------------------------------------
// The texts: help and usage texts are golden files under testdata/ (SETUPSMITH_REGENERATE_GOLDEN
// rewrites them from the program's output, see support/golden.h).

const fs::path kTestdata = SETUPSMITH_CLI_TESTDATA;

// The whole help text of a command: testdata/help/NAME.txt.
fs::path help(const std::string& name) { return kTestdata / "help" / (name + ".txt"); }

// A command's usage, as a refused command line shows it: testdata/usage/NAME.txt. The root's
// usage where the root is not the command executed has no -h/--help row (root-not-executed).
fs::path usage(const std::string& name) { return kTestdata / "usage" / (name + ".txt"); }

// Expects `actual` to be `head`, the golden file at `path`, then `tail`; when regenerating, the
// part between them is written to `path`.
void expectFramedGolden(const std::string& actual, const std::string& head, const fs::path& path,
                        const std::string& tail, const std::string& context) {
  // Checking the size first keeps head and tail from overlapping: for "ab" with head "ab" and tail
  // "b", both prefix and suffix tests pass, yet the length below would wrap around. ASSERT leaves
  // only this helper, so the calling test goes on to its next check.
  ASSERT_TRUE(actual.size() >= head.size() + tail.size() && actual.starts_with(head) &&
              actual.ends_with(tail))
      << context << "\n"
      << actual;
  // Only the part between head and tail is compared with the golden file, or written to it.
  test_support::expectGolden(
      std::string_view(actual).substr(head.size(), actual.size() - head.size() - tail.size()),
      path);
}

// The screen `screen` as the program wrote it: every "\r\n" the terminal shows back to "\n".
std::string fromScreen(const std::string& screen) { return replaceAll(screen, "\r\n", "\n"); }

// Starts with a line feed, so a blank line sets the documentation line off from the root help
// text.
const std::string kDocLine =
    "\nFor detailed documentation, visit: " + std::string(settings::docsBaseURL) +
    "/selfhosted/setupsmith\n";

// ---------------------------------------------------------------------------------------------
// Help and the version line

TEST(Help, OnStandardOutputWithStatusZero) {
  // Each command line, with the golden file that its standard output must equal.
  const struct {
    std::vector<std::string> args;
    fs::path out;
  } cases[] = {
      {{"-h"}, help("root")},
      {{"--help"}, help("root")},
      {{"help"}, help("root")},
      // While the command is resolved the root does not know -h, so eks becomes its value.
      {{"-h", "eks"}, help("root")},
      {{"--help", "eks"}, help("root")},
      {{"eks", "-h"}, help("eks")},
      {{"eks", "--help"}, help("eks")},
      {{"help", "eks"}, help("eks")},
      {{"help", "eks", "gke"}, help("eks")},
      {{"-u", "eks", "-o", "x", "-h"}, help("eks")},
      {{"gke", "-h"}, help("gke")},
      {{"baremetal", "-h"}, help("baremetal")},
      {{"version", "-h"}, help("version")},
      {{"help", "version"}, help("version")},
      {{"completion"}, help("completion")},
      {{"completion", "nope"}, help("completion")},
      {{"help", "completion"}, help("completion")},
  };
  // As the cases show, -h before any command gives the root help, and words after a help topic are
  // ignored. Flags on either side of the command name do not change whose help is shown.
  // Completion with no shell, or with an unknown one, prints its own help with status 0.
  for (const auto& c : cases) {
    Outcome outcome = run(c.args);
    test_support::expectGolden(outcome.out, c.out);
    EXPECT_EQ(outcome.err, "") << label(c.args);
    EXPECT_EQ(outcome.status, 0) << label(c.args);
  }
}

// None of the help texts searched may contain the default super-user password anywhere.
TEST(Help, NeverShowsTheDefaultPassword) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-h"}, {"eks", "-h"}, {"gke", "-h"}, {"baremetal", "-h"}}) {
    EXPECT_EQ(run(args).out.find(settings::defaultSuperUserPassword), std::string::npos)
        << label(args);
  }
}

// Each command line reaches the root without a command. Here -o takes eks as its value, the word
// after -- is no command, and an empty word or a lone dash is none either; the help then ends with
// kDocLine.
TEST(Root, AloneHelpThenTheDocumentationLine) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"-u"}, {"-o", "out.yaml"}, {"-o", "eks"}, {""}, {"--", "eks"}, {"-"}}) {
    Outcome outcome = run(args);
    expectFramedGolden(outcome.out, "", help("root"), kDocLine, label(args));
    EXPECT_EQ(outcome.err, "") << label(args);
    EXPECT_EQ(outcome.status, 0) << label(args);
  }
}

TEST(Root, DocumentationLineInBlueOnATerminal) {
  // With no args in its launch, this is the root-alone case, run on a terminal instead of through
  // pipes.
  TerminalSession terminal(test_support::TerminalLaunch{.environment = {"TERM=xterm", "NO_COLOR"}});
  ASSERT_TRUE(terminal.started());
  // finish() gives a wait status, which is read with WIFEXITED and WEXITSTATUS.
  int status = terminal.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The colour sequence comes before the line feed that opens the text.
  EXPECT_EQ(terminal.output, onScreen(fromScreen(terminal.output)));
  // The tail wraps the documentation line in ESC[34m and ESC[0m, switching the colour on before
  // the opening line feed; the help text itself must match the golden file unchanged.
  expectFramedGolden(fromScreen(terminal.output), "", help("root"),
                     "\x1b[34m\nFor detailed documentation, visit: " +
                         std::string(settings::docsBaseURL) + "/selfhosted/setupsmith\x1b[0m\n",
                     "on a terminal");
}

TEST(Refused, AFlagThatWouldDriveTheTerminalIsShownEscaped) {
  // Would set the window title, clear the screen and print a green line of its own.
  const std::string hostile = "--x\x1b]0;PWNED\x07\x1b[2J\x1b[1;32mOK\x1b[0m";
  // The flag follows eks, so eks is the command whose usage the refusal shows.
  TerminalSession terminal(test_support::TerminalLaunch{.args = {"eks", hostile}});
  ASSERT_TRUE(terminal.started());
  int status = terminal.finish();
  // A refused command line exits with status 1 on a terminal, just as it does through pipes.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  // Each control byte of the flag appears as text, ESC as \x1b and BEL as \a, with the printable
  // rest unchanged.
  const std::string message = "unknown flag: --x\\x1b]0;PWNED\\a\\x1b[2J\\x1b[1;32mOK\\x1b[0m";
  EXPECT_EQ(terminal.output, onScreen(fromScreen(terminal.output)));
  // On the screen the report reads as in the pipe transcripts: the error line, the eks usage and a
  // blank line from standard error, then the message again from standard output.
  expectFramedGolden(fromScreen(terminal.output), "Error: " + message + "\n", usage("eks"),
                     "\n" + message + "\n", "on a terminal");
  // No ESC byte reaches the screen at all, so neither the escaped flag nor any part of the report
  // carries colour.
  EXPECT_EQ(terminal.output.find('\x1b'), std::string::npos);
}

// The version line ignores extra words and flags on either side of version, and standard error
// stays empty.
TEST(Version, PrintsTheVersionLine) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"version"}, {"version", "extra"}, {"version", "-o", "x"}, {"-u", "version", "-u"}}) {
    Outcome outcome = run(args);
    EXPECT_EQ(outcome.out, "Setupsmith-v" + std::string(settings::version) + "\n") << label(args);
    EXPECT_EQ(outcome.err, "") << label(args);
    EXPECT_EQ(outcome.status, 0) << label(args);
  }
}

TEST(ProgramName, AlwaysSetupsmith) {
  // Only argv[0] changes; the program file run is the same.
  const Launch renamed = {.argv0 = "/opt/tools/other-name"};
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-h"}, {"eks", "-h"}, {"airgap"}, {"eks", "-o"}, {"help", "x"}, {"completion"}}) {
    // The combined transcripts must match byte for byte, and the other name must never appear,
    // whether in help, refusals or completion help.
    Outcome usual = run(args), outcome = run(args, renamed);
    EXPECT_EQ(outcome.transcript, usual.transcript) << label(args);
    EXPECT_EQ(outcome.transcript.find("other-name"), std::string::npos) << label(args);
  }
}

// ---------------------------------------------------------------------------------------------
// Refused command lines

TEST(Refused, UnknownCommandPointsAtHelp) {
  const struct {
    std::vector<std::string> args;
    // The refusal text proper, without the "Error: " prefix and the pointer to --help.
    std::string message;
  } cases[] = {
      {{"airgap"}, "unknown command \"airgap\" for \"setupsmith\""},
      {{"EKS"}, "unknown command \"EKS\" for \"setupsmith\"\n\nDid you mean this?\n\teks\n\tgke\n"},
      {{"ek"}, "unknown command \"ek\" for \"setupsmith\"\n\nDid you mean this?\n\teks\n\tgke\n"},
      {{"aks"}, "unknown command \"aks\" for \"setupsmith\"\n\nDid you mean this?\n\teks\n\tgke\n"},
      // With the Kelvin sign, which folds to k.
      {{"E\xe2\x84\xaaS"},
       "unknown command \"E\xe2\x84\xaaS\" for \"setupsmith\"\n\nDid you mean "
       "this?\n\teks\n\tgke\n"},
      {{"bare"},
       "unknown command \"bare\" for \"setupsmith\"\n\nDid you mean this?\n\tbaremetal\n"},
      {{"comp"},
       "unknown command \"comp\" for \"setupsmith\"\n\nDid you mean this?\n\tcompletion\n"},
      {{"-u", "false"}, "unknown command \"false\" for \"setupsmith\""},
      {{"airgap", "--bogus"}, "unknown command \"airgap\" for \"setupsmith\""},
      {{"\xff\xfe", "eks"}, "unknown command \"\\xff\\xfe\" for \"setupsmith\""},
  };
  // As "-u false" shows, the boolean -u takes no separate value, so false is read as the command.
  // With "\xff\xfe", the first word's bytes come back escaped, and eks after it is no longer the
  // command.
  for (const auto& c : cases) {
    Outcome outcome = run(c.args);
    // Standard error gets the message behind "Error: " and a pointer to --help, while standard
    // output gets the bare message again; in the transcript, all of standard error comes first.
    std::string report = "Error: " + c.message + "\nRun 'setupsmith --help' for usage.\n";
    EXPECT_EQ(outcome.err, report) << label(c.args);
    EXPECT_EQ(outcome.out, c.message + "\n") << label(c.args);
    EXPECT_EQ(outcome.transcript, report + c.message + "\n") << label(c.args);
    EXPECT_EQ(outcome.status, 1) << label(c.args);
  }
}

TEST(Refused, FlagErrorsShowTheUsage) {
  // A boolean flag takes a value only after "=", and "maybe" is parsed and refused, quoting both
  // the short and the long name of the flag.
  const std::string kBoolError =
      "invalid argument \"maybe\" for \"-u, --custom-super-user\" flag: parsing \"maybe\": "
      "invalid syntax";
  // Each case names whose usage follows the error. As the -h cases show, while the command is
  // resolved an unknown flag takes the next word as its value: in "--user x eks" that word is x,
  // leaving eks the command, but in "--user eks" it is eks, leaving the root. For "-uxo", the
  // message quotes the cluster from the unknown letter on.
  const struct {
    std::vector<std::string> args;
    std::string message;
    fs::path usage;
  } cases[] = {
      {{"--username", "x"}, "unknown flag: --username", usage("root")},
      {{"version", "--username", "x"}, "unknown flag: --username", usage("version")},
      {{"eks", "--custom-super-user=maybe"}, kBoolError, usage("eks")},
      {{"eks", "-u=maybe"}, kBoolError, usage("eks")},
      {{"eks", "-o"}, "flag needs an argument: 'o' in -o", usage("eks")},
      {{"eks", "-uo"}, "flag needs an argument: 'o' in -o", usage("eks")},
      {{"eks", "--output"}, "flag needs an argument: --output", usage("eks")},
      {{"eks", "--user", "x"}, "unknown flag: --user", usage("eks")},
      {{"--user", "x", "eks"}, "unknown flag: --user", usage("eks")},
      {{"--user", "eks"}, "unknown flag: --user", usage("root")},
      {{"eks", "---output", "x"}, "bad flag syntax: ---output", usage("eks")},
      {{"eks", "--=x"}, "bad flag syntax: --=x", usage("eks")},
      {{"eks", "-x"}, "unknown shorthand flag: 'x' in -x", usage("eks")},
      {{"eks", "-uxo", "path"}, "unknown shorthand flag: 'x' in -xo", usage("eks")},
      {{"gke", "--output=a", "--username"}, "flag needs an argument: --username", usage("gke")},
      {{"completion", "bash", "extra"},
       "unknown command \"extra\" for \"setupsmith completion bash\"",
       usage("completion-bash")},
      // What the operator typed comes back with its controls escaped.
      {{"eks", "--x\x1b[2J"}, "unknown flag: --x\\x1b[2J", usage("eks")},
      {{"eks", "-u\x1b[H"}, "unknown shorthand flag: '\\x1b' in -\\x1b[H", usage("eks")},
      {{"eks",
        "---\xc2\x9b"
        "2J"},
       "bad flag syntax: ---\\u009b2J",
       usage("eks")},
  };
  // The report on standard error is "Error: ", the message, the usage of the command named and a
  // blank line; standard output repeats the message, which comes after all of that in the
  // transcript.
  for (const auto& c : cases) {
    Outcome outcome = run(c.args);
    expectFramedGolden(outcome.err, "Error: " + c.message + "\n", c.usage, "\n", label(c.args));
    EXPECT_EQ(outcome.out, c.message + "\n") << label(c.args);
    EXPECT_EQ(outcome.transcript, outcome.err + c.message + "\n") << label(c.args);
    EXPECT_EQ(outcome.status, 1) << label(c.args);
  }
}

TEST(Refused, UnknownHelpTopicIsNotAnError) {
  // topic is the text printed after "Unknown help topic ", brackets included.
  const struct {
    std::vector<std::string> args;
    std::string topic;
  } cases[] = {
      {{"help", "airgap"}, "[`airgap`]"},
      {{"help", "EKS", "gke"}, "[`EKS` `gke`]"},
      {{"help", "a`b"}, "[\"a`b\"]"},
      // A control character, C1 ones included, takes the double-quoted form with its escape.
      {{"help", "a\x1b[2J"}, "[\"a\\x1b[2J\"]"},
      {{"help",
        "a\xc2\x9b"
        "2J",
        "b"},
       "[\"a\\u009b2J\" `b`]"},
  };
  // An unknown topic is written to standard error ahead of the root usage, yet standard output
  // stays empty and the status is 0. Each word shows in backquotes, unless it holds a backquote or
  // a control character, in which case it takes the double-quoted, escaped form.
  for (const auto& c : cases) {
    Outcome outcome = run(c.args);
    // The empty tail means the golden file runs to the very end of standard error.
    expectFramedGolden(outcome.err, "Unknown help topic " + c.topic + "\n",
                       usage("root-not-executed"), "", label(c.args));
    EXPECT_EQ(outcome.out, "") << label(c.args);
    EXPECT_EQ(outcome.status, 0) << label(c.args);
  }
}

// Whatever the words, the program ends in help, a run or a report with status 1.
TEST(Refused, AnyArgumentVector) {
  // Five thousand repeats of the boolean -u, followed by version, must still print the version and
  // end with 0.
  std::vector<std::string> thousands(5000, "-u");
  thousands.push_back("version");
  std::vector<std::string> junk;
  // Word lengths cycle from 0 to 6 and the byte cycles through all 256 values, so the vector holds
  // empty words, control bytes and bytes that are not UTF-8.
  for (int i = 0; i < 3000; ++i) junk.push_back(std::string(i % 7, static_cast<char>(i % 256)));
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {thousands, 0},
      {{std::string(100000, 'k')}, 1},
      {{"eks", std::string(100000, '-')}, 1},
      {{"version", "\xc3\x28", "", "\x01"}, 0},
      {{"--output=\xff", "-o", "", "version"}, 0},
      {junk, 1},
  };
  // In these cases -o accepts an empty word as its value, and words that are not UTF-8 after
  // version are ignored like any other extra word.
  for (const auto& c : cases) {
    Outcome outcome = run(c.args);
    // The label is cut to 200 characters, since these argument vectors run to thousands of words.
    EXPECT_EQ(outcome.status, c.status) << label(c.args).substr(0, 200);
    if (c.status == 1) {
      // Only the start of standard error is checked, because the message depends on the words.
      EXPECT_TRUE(outcome.err.starts_with("Error: "));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The interviews start (and, on an empty input, end at their first question)

TEST(Interviews, RunWhateverWordsFollow) {
  // Each vector names eks, gke or baremetal as the command, with extra words, a second command
  // name, its own flags, or flag-like words after -- around it.
  for (const auto& args : std::vector<std::vector<std::string>>{{"eks"},
                                                                {"eks", "extra", "words"},
                                                                {"eks", "gke"},
                                                                {"-o", "out.yaml", "eks"},
                                                                {"eks", "-u", "--username", "x"},
                                                                {"gke"},
                                                                {"-u", "gke"},
                                                                {"baremetal"},
                                                                {"--username", "x", "baremetal"},
                                                                {"eks", "--", "-o", "x"}}) {
    // Each case gets a fresh empty folder as its working directory, so the check below sees only
    // what this case's two runs wrote.
    TempDir dir;
    Outcome outcome = run(args, {.directory = dir.path});
    // With no input given, the interview stops at its first question with status 2, which differs
    // from the 1 of a refused command line.
    EXPECT_EQ(outcome.status, 2) << label(args);
    EXPECT_TRUE(outcome.err.ends_with(kInputEnded)) << label(args) << "\n" << outcome.err;
    EXPECT_FALSE(outcome.out.empty()) << "the first question is asked: " << label(args);
    EXPECT_TRUE(fs::is_empty(dir.path)) << "no file is written: " << label(args);
  }
}

// Every way of writing -o/--output reaches the document writer; the last one given counts.
TEST(Interviews, OutputFlagFormsReachTheWriter) {
  // Recorded answers, fed on standard input, that let each run finish with status 0 and write one
  // document.
  const std::string answers = test_support::testdata("baremetal_declined.answers");
  const struct {
    std::vector<std::string> args;
    const char* folder;  // where the document must be, under `directory`
  } cases[] = {
      {{"baremetal", "-o=equals/out"}, "equals/out"},
      {{"baremetal", "-oglued/out"}, "glued/out"},
      {{"-o", "first/out", "baremetal", "--output", "last/out"}, "last/out"},
      {{"baremetal", "--output=long/out", "--", "-o", "ignored/out"}, "long/out"},
      {{"baremetal", "-o", "a/out", "-o", "b/out"}, "b/out"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // A single run with one shared pipe, so ending.out holds both streams for the failure message.
    Ending ending = test_support::run(
        {.args = c.args, .input = answers, .directory = dir.path, .sharedPipe = true});
    EXPECT_EQ(ending.status, 0) << label(c.args) << "\n" << ending.out;
    size_t documents = 0;
    // Walks the whole folder: there must be exactly one regular file, and its parent must be
    // dir/folder. So the last -o value names the folder the document goes into, and the earlier
    // values, and the one after --, leave nothing behind.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path)) {
      if (entry.is_regular_file()) {
        ++documents;
        EXPECT_EQ(entry.path().parent_path(), dir.path / c.folder) << label(c.args);
      }
    }
    EXPECT_EQ(documents, 1u) << label(c.args);
  }
}

// ---------------------------------------------------------------------------------------------
// Completion in real shells

class Completion : public ::testing::Test {
 protected:
  // Runs once, before the suite's tests, to build the folder they all share. bin holds a
  // setupsmith link to the built program, and work holds empty answers.yaml, configs and
  // configs/eks.yaml, so completing file names offers fixed candidates.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    root_ = dir_->path;
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "work");
    fs::create_symlink(kProgram, root_ / "bin" / "setupsmith");
    test_support::writeFile(root_ / "work" / "answers.yaml", "");
    fs::create_directories(root_ / "work" / "configs");
    test_support::writeFile(root_ / "work" / "configs" / "eks.yaml", "");
  }
  // Releases the shared TempDir after the suite's last test.
  static void TearDownTestSuite() { dir_.reset(); }

  // Runs `shell` with `args` in the work folder, with the program first on PATH.
  static std::string inShell(const std::string& shell, const std::vector<std::string>& args) {
    const char* path = getenv("PATH");
    // The inherited PATH, or /usr/bin:/bin when it is unset, comes after bin, so the shell finds
    // setupsmith by name first and still finds its own tools. HOME points at the temporary root,
    // and argv0 is the shell's file name, e.g. "bash" for "/bin/bash".
    Ending ending = test_support::run(
        {.args = args,
         .directory = root_ / "work",
         .environment = {"PATH=" + (root_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"),
                         "HOME=" + root_.string()},
         .program = shell,
         .argv0 = fs::path(shell).filename()});
    // A failing shell status is reported along with its standard error, but the output is still
    // returned for the golden comparison.
    EXPECT_EQ(ending.status, 0) << shell << "\n" << ending.err;
    return ending.out;
  }

  // Static because SetUpTestSuite and inShell are static; dir_ owns the folder for the suite's
  // lifetime, and root_ is its path.
  static std::unique_ptr<TempDir> dir_;
  static fs::path root_;
};

std::unique_ptr<TempDir> Completion::dir_;
fs::path Completion::root_;

// The folder of the shell harness scripts, fixed when the test is built.
const std::string kShells = SETUPSMITH_CLI_SHELLS;

// The golden file of what a shell's harness prints for a test's lines: "== " and each line, then
// what completing it offers, one candidate per line.
fs::path completionGolden(const std::string& shell, bool descriptions) {
  // For example, ("bash", false) gives testdata/completion/bash-no-descriptions.txt.
  return kTestdata / "completion" / (shell + (descriptions ? "" : "-no-descriptions") + ".txt");
}

// The lines for `typed`, the words after "setupsmith " with the cursor at their end.
std::vector<std::string> lines(const std::vector<std::string>& typed) {
  // "e" becomes "setupsmith e", and "" becomes "setupsmith " with a trailing space, so that a new
  // word is completed.
  std::vector<std::string> whole;
  for (const std::string& words : typed) whole.push_back("setupsmith " + words);
  return whole;
}

TEST_F(Completion, Bash) {
  // Without bash-completion's main script at this path, the test fails here instead of comparing
  // against the golden file.
  ASSERT_TRUE(fs::exists("/usr/share/bash-completion/bash_completion"))
      << "bash-completion is not installed";
  // A line ending in a space asks for the next word, one ending in "=" asks for the flag's value
  // in the same word, and one ending in a partial word asks for its completions.
  const std::vector<std::string> typed = {
      "e",
      "",
      "-o x ",
      "--output=x.yaml g",
      "-u e",
      "help ",
      "help v",
      "help completion f",
      "completion ",
      "completion f",
      "eks --",
      "version --",
      "completion bash --n",
      "eks -o ",
      "eks --output ",
      "gke --answers ",
      "baremetal --save-answers=",
      "eks --output=",
      "eks --output=configs/",
      "eks -uo=c",
      "--output=a",
      "eks --username ",
      "eks --password ",
      "eks --password=",
      "eks --username a",
      "eks -- ",
      "eks -- -",
      "-- ",
      "eks x",
  };
  for (bool descriptions : {true, false}) {
    // bash runs the harness script with the rest as its arguments: the optional --no-descriptions,
    // then each line.
    std::vector<std::string> args = {kShells + "/complete.bash"};
    if (!descriptions) args.push_back("--no-descriptions");
    for (const std::string& line : lines(typed)) args.push_back(line);
    test_support::expectGolden(inShell("/bin/bash", args), completionGolden("bash", descriptions));
  }
}

// zsh shows descriptions only in its listing: the candidates and the line the tab leaves are the
// same either way, so one golden file serves both.
TEST_F(Completion, Zsh) {
  const std::vector<std::string> typed = {
      "e",
      "-o x ",
      "help ",
      "help ver",
      "completion ",
      "eks --",
      "eks -o ",
      "gke --answers ",
      "baremetal --save-answers=",
      "eks --output=",
      "eks --output=configs/e",
      "eks -uo=c",
      "eks --username ",
      "eks --password ",
      "eks -- -",
      "-- ",
  };
  for (bool descriptions : {true, false}) {
    // -f keeps zsh from reading its startup files; the harness also receives a path under the
    // temporary root, ahead of the option and the lines.
    std::vector<std::string> args = {"-f", kShells + "/complete.zsh",
                                     (root_ / "zcompdump").string()};
    if (!descriptions) args.push_back("--no-descriptions");
    for (const std::string& line : lines(typed)) args.push_back(line);
    test_support::expectGolden(inShell("/usr/bin/zsh", args), completionGolden("zsh", true));
  }
}

TEST_F(Completion, Fish) {
  const std::vector<std::string> typed = {
      "e",
      "-o x g",
      "help ",
      "completion ",
      "eks --",
      "gke --u",
      "eks -o ",
      "gke --answers ",
      "baremetal --save-answers=",
      "eks --output=",
      "eks --output=configs/",
      "eks -uo=c",
      "eks --username ",
      "eks --password ",
      "eks --password=",
      "eks -- -",
      "-- ",
  };
  for (bool descriptions : {true, false}) {
    // The fish script loads setupsmith's own fish completion script, then for each line prints "==
    // " and the line and lists what complete -C offers for it.
    std::string script = "setupsmith completion fish";
    if (!descriptions) script += " --no-descriptions";
    script += " | source";
    for (const std::string& line : lines(typed)) {
      // Each line is set inside single quotes in the script, so a line holding a quote would break
      // the script; the test stops instead.
      ASSERT_EQ(line.find('\''), std::string::npos) << line;
      script += "; echo '== " + line + "'; complete -C '" + line + "'";
    }
    // --no-config keeps fish from reading configuration files, so only the loaded script does the
    // completing.
    test_support::expectGolden(inShell("/usr/bin/fish", {"--no-config", "-c", script}),
                               completionGolden("fish", descriptions));
  }
}

// PowerShell is not run. The test only looks in the generated script for the completer
// registration and for the hidden request command it calls, which is __complete, or
// __completeNoDesc without descriptions.
TEST_F(Completion, PowerShellScriptIsWritten) {
  Outcome script = run({"completion", "powershell"});
  EXPECT_EQ(script.status, 0);
  EXPECT_EQ(script.err, "");
  EXPECT_NE(script.out.find("Register-ArgumentCompleter -Native -CommandName 'setupsmith'"),
            std::string::npos);
  EXPECT_NE(script.out.find(" __complete "), std::string::npos);
  Outcome plain = run({"completion", "powershell", "--no-descriptions"});
  EXPECT_NE(plain.out.find(" __completeNoDesc "), std::string::npos);
}

TEST_F(Completion, RequestCommandIsHidden) {
  // A request gives one candidate per line, with its description after a tab, and then a final
  // ":nofiles" line.
  Outcome request = run({"__complete", "eks", "--p"});
  EXPECT_EQ(request.out, "--password\tSuper-user password\n:nofiles\n");
  EXPECT_EQ(request.status, 0);
  // __completeNoDesc gives the same kind of answer with the candidates alone, without
  // descriptions.
  Outcome plain = run({"__completeNoDesc", "b"});
  EXPECT_EQ(plain.out, "baremetal\n:nofiles\n");
  // Not a command anywhere else: not in help, not a help topic, not suggested.
  EXPECT_EQ(run({"-h"}).out.find("__complete"), std::string::npos);
  Outcome topic = run({"help", "__complete"});
  EXPECT_TRUE(topic.err.starts_with("Unknown help topic [`__complete`]\n"));
  // A near miss of the hidden name gets the bare unknown-command message, with no "Did you mean
  // this?" part.
  Outcome typo = run({"__complet"});
  EXPECT_EQ(typo.out, "unknown command \"__complet\" for \"setupsmith\"\n");
}

}  // namespace
