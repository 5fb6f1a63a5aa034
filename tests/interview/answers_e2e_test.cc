// The interviews answered by key from an answers file, through the built program: the golden
// scripts as answers files, the templates, the problems listed without a terminal, a terminal
// run, and the answers saved and read back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "interview/platforms.h"
#include "interview/questions.h"
#include "pki/base64.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/prompts.h"
#include "support/run.h"
#include "support/scripts.h"
#include "support/terminal.h"

namespace {

namespace fs = std::filesystem;
using test_support::allScripts;
using test_support::commandLine;
using test_support::Ending;
using test_support::everythingUnder;
using test_support::expectGolden;
using test_support::kProgram;
using test_support::questionPrompt;
using test_support::readFile;
using test_support::run;
using test_support::Script;
using test_support::script;
using test_support::scriptPlaceholders;
using test_support::TempDir;
using test_support::TerminalSession;
using test_support::testCertificates;
using test_support::testdata;
using test_support::testdataPath;
using test_support::trustTestRoot;
using test_support::writeFile;

// The secrets the answers files name, as the golden scripts type them.
constexpr char kOpenSearchPassword[] = "  os pass  ";
constexpr char kSuperUserPassword[] = "  s3cret pass  ";
constexpr char kJfrogPassword[] = "jfpass";
constexpr char kStorageKey[] = "c3RvcmFnZWtleQ==";

// The environment of a run: the test root trusted, the passwords the answers files name.
std::vector<std::string> answersEnvironment() {
  std::vector<std::string> environment = trustTestRoot();
  environment.push_back(std::string("OPENSEARCH_PASSWORD=") + kOpenSearchPassword);
  environment.push_back(std::string("SUPER_USER_PASSWORD=") + kSuperUserPassword);
  environment.push_back(std::string("JFROG_PASSWORD=") + kJfrogPassword);
  return environment;
}

// Writes the file, then narrows it to owner read and write (0600). A plain secret in a file others
// can read is refused, as the PlainSecretInAReadableFile case shows with 0644, so every answers
// file here starts private.
void writePrivate(const fs::path& path, std::string_view content) {
  writeFile(path, content);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

// Writes, in `dir`, the PEM files and the storage key the answers files name, and `answers` as
// answers.yaml; all private. Returns the answers file.
fs::path writeAnswers(const fs::path& dir, std::string_view answers) {
  // decodeBase64's result is dereferenced unchecked, so the test certificates must decode. The
  // storage key gets a trailing newline, as a key file typically has. Whatever `answers` names by
  // {file: cert.pem} and the like resolves against `dir`, which each run also uses as its working
  // directory.
  writePrivate(dir / "cert.pem", *decodeBase64(testCertificates().certBase64));
  writePrivate(dir / "key.pem", *decodeBase64(testCertificates().keyBase64));
  writePrivate(dir / "storage.key", std::string(kStorageKey) + "\n");
  writePrivate(dir / "answers.yaml", answers);
  return dir / "answers.yaml";
}

// testdata returns the file's content, not its path, so the result can go straight to
// writeAnswers.
std::string answersOf(const Script& s) { return testdata(std::string(s.name) + ".answers.yaml"); }

// The script's own command line comes first and "--answers FILE" is appended after it.
std::vector<std::string> withAnswers(const Script& s, const fs::path& out, const fs::path& file) {
  std::vector<std::string> args = commandLine(s, out.string());
  args.insert(args.end(), {"--answers", file.string()});
  return args;
}

// The one document in `out`, or an empty path after a failure.
fs::path theDocument(const fs::path& out) {
  // Exactly one file is expected. Anything else records a failure without stopping the test, and
  // callers return early on the empty path instead of reading it.
  std::vector<fs::path> files = everythingUnder(out);
  if (files.size() != 1) {
    ADD_FAILURE() << files.size() << " files in " << out;
    return {};
  }
  return files[0];
}

// Looks for substrings, so the blank-padded passwords are checked by their inner words and are
// caught trimmed or not. "PRIVATE KEY" catches any PEM key header, whatever key it belongs to.
void expectNoSecret(const std::string& text) {
  for (std::string secret :
       {std::string("os pass"), std::string("s3cret"), std::string(kJfrogPassword),
        std::string(kStorageKey), testCertificates().certBase64, testCertificates().keyBase64,
        std::string("PRIVATE KEY")}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
  }
}

// Splits with getline, so a final newline adds no empty element: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

// The file's blocks by top-level key: the key's line and the indented lines after it.
std::map<std::string, std::string> blocks(const std::string& yaml) {
  // A line not starting with a blank opens a key named by the text before its first ':'. Indented
  // lines join the current key, and blank and comment lines are dropped. For example, "a: 1\nb:\n
  // - x\n" gives {"a": "a: 1\n", "b": "b:\n  - x\n"}. A repeated key gets both blocks
  // concatenated.
  std::map<std::string, std::string> byKey;
  std::string key;
  for (const std::string& line : lines(yaml)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] != ' ') key = line.substr(0, line.find(':'));
    byKey[key] += line + "\n";
  }
  return byKey;
}

// `templateText` with each key's block replaced by the one of `answers`, where it has one.
std::string filled(const std::string& templateText, const std::string& answers) {
  // A template key that the answers have is replaced by their block, and its indented lines are
  // skipped. Skipping stops at the first line that isn't indented, including an empty one.
  // Template "# prompt\nfqdn:\n" with answers "fqdn: x\n" gives "# prompt\nfqdn: x\n".
  std::map<std::string, std::string> given = blocks(answers);
  std::string out;
  bool skipping = false;
  for (const std::string& line : lines(templateText)) {
    if (skipping && line.starts_with(' ')) continue;
    skipping = false;
    if (!line.empty() && line[0] != '#' && line[0] != ' ') {
      auto block = given.find(line.substr(0, line.find(':')));
      if (block != given.end()) {
        out += block->second;
        skipping = true;
        continue;
      }
    }
    out += line + "\n";
  }
  return out;
}

class AnswersRun : public testing::TestWithParam<Script> {};

// The golden answers file of each script must give the same document as the piped interview, plus
// a transcript matching "<name>.answers.txt". With sharedPipe set, ending.out holds the whole
// transcript and is also checked for secrets.
TEST_P(AnswersRun, GivesTheGoldenDocumentShowingEachAnswerAndNoSecret) {
  const Script& s = GetParam();
  TempDir dir;
  const fs::path out = dir.path / "out";
  fs::path file = writeAnswers(dir.path, answersOf(s));
  Ending ending = run({.args = withAnswers(s, out, file),
                       .directory = dir.path,
                       .environment = answersEnvironment(),
                       .sharedPipe = true});
  EXPECT_EQ(ending.status, 0) << ending.out;
  fs::path document = theDocument(out);
  if (document.empty()) return;
  expectGolden(readFile(document), testdataPath(std::string(s.name) + ".yaml"),
               scriptPlaceholders(out.string()));
  // The document's path enters the transcript golden as a placeholder, since its file name differs
  // from run to run.
  std::vector<test_support::Placeholder> placeholders = scriptPlaceholders();
  placeholders.push_back({"document", document.string()});
  expectGolden(ending.out, testdataPath(std::string(s.name) + ".answers.txt"), placeholders);
  expectNoSecret(ending.out);
}

// Each case is named after its script, so the script names must be valid test names.
INSTANTIATE_TEST_SUITE_P(Scripts, AnswersRun, testing::ValuesIn(allScripts()),
                         [](const testing::TestParamInfo<Script>& info) {
                           return std::string(info.param.name);
                         });

class TemplateRun : public testing::TestWithParam<Script> {};

// Only the template is printed: exit 0, nothing on standard error, no output path created, and no
// built-in default password in the text.
TEST_P(TemplateRun, HoldsEveryPromptAcceptsEveryKeyAndFilledGivesTheDocument) {
  const Script& s = GetParam();
  TempDir dir;
  const fs::path out = dir.path / "out";
  std::vector<std::string> args = commandLine(s, out.string());
  args.push_back("--answers-template");
  Ending shown = run({.args = args, .input = "yes\n"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "");
  EXPECT_FALSE(fs::exists(out)) << "the template touched the output path";
  const std::string& templateText = shown.out;
  EXPECT_EQ(templateText.find("ChangeMe1"), std::string::npos) << "the built-in password";

  // Every question of the full transcript is among the template's prompts: the first comment
  // line above each key, and the fields' prompts a list's comment names ("#   FIELD: PROMPT").
  // Once every prompt and refusal is taken out of a transcript line, nothing but blanks is left.
  std::vector<std::string> prompts;
  // `first` is true on the template's first line and after each blank line. So only a block's
  // opening "# " line counts as a key's prompt, while "#   FIELD: PROMPT" lines give the text
  // after their first ": ".
  bool first = true;
  for (const std::string& line : lines(templateText)) {
    if (first && line.starts_with("# ")) prompts.push_back(line.substr(2));
    if (line.starts_with("#   ")) prompts.push_back(line.substr(line.find(": ") + 2));
    first = line.empty();
  }
  // Longest first, so a prompt containing a shorter one is removed whole before the shorter one
  // can cut it apart and leave pieces behind.
  std::sort(prompts.begin(), prompts.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  // Each transcript line is cut at the first refusal word, because refusal messages are not
  // prompts. Lines opening with the listed words are skipped whole.
  for (std::string line : lines(testdata(std::string(s.name) + ".txt"))) {
    for (std::string_view refusal :
         {"Invalid", "This field", "Certificate verification", "The number", "Toleration"}) {
      line = line.substr(0, line.find(refusal));
    }
    if (line.starts_with("Visit") || line.starts_with("Vsit") ||
        line.starts_with("Namespace Label")) {
      continue;
    }
    std::string rest = line;
    for (const std::string& prompt : prompts) {
      // Every occurrence is erased, since one transcript line can hold the same prompt more than
      // once.
      for (size_t at; (at = rest.find(prompt)) != std::string::npos;) rest.erase(at, prompt.size());
    }
    EXPECT_EQ(rest.find_first_not_of(' '), std::string::npos) << line;
  }

  // Filled with the golden answers, it gives the golden document; the keys the run does not
  // reach are only noted.
  fs::path file = writeAnswers(dir.path, filled(templateText, answersOf(s)));
  // Keys the template holds but this script never reaches must be reported only as ": not asked",
  // never as unknown. Any other standard-error line fails.
  Ending ending = run({.args = withAnswers(s, out, file),
                       .directory = dir.path,
                       .environment = answersEnvironment()});
  EXPECT_EQ(ending.status, 0) << ending.err;
  EXPECT_EQ(ending.err.find("unknown key"), std::string::npos) << ending.err;
  for (const std::string& line : lines(ending.err)) {
    if (!line.empty()) {
      EXPECT_TRUE(line.ends_with(": not asked")) << line;
    }
  }
  fs::path document = theDocument(out);
  if (document.empty()) return;
  expectGolden(readFile(document), testdataPath(std::string(s.name) + ".yaml"),
               scriptPlaceholders(out.string()));
}

INSTANTIATE_TEST_SUITE_P(FullScripts, TemplateRun,
                         testing::Values(script("eks_full"), script("gke_full"),
                                         script("baremetal_full")),
                         [](const testing::TestParamInfo<Script>& info) {
                           return std::string(info.param.name);
                         });

// The raw gke template used as answers: all keys are recognised, but its empty fqdn, the
// template's third line, is refused. The run exits 2 and writes nothing. super-user-name is noted
// as not asked because no -u is given.
TEST(TemplateRun, UnfilledEveryKeyIsKnownAndTheEmptyOnesAreMissing) {
  TempDir dir;
  Ending shown = run({.args = {"gke", "--answers-template"}});
  ASSERT_EQ(shown.status, 0);
  fs::path file = writeAnswers(dir.path, shown.out);
  Ending ending =
      run({.args = {"gke", "-o", (dir.path / "out").string(), "--answers", file.string()},
           .directory = dir.path});
  EXPECT_EQ(ending.status, 2);
  EXPECT_EQ(ending.err.find("unknown key"), std::string::npos) << ending.err;
  EXPECT_NE(ending.err.find("answers.yaml:3: fqdn: This field cannot be empty. Please provide a "
                            "value.\n"),
            std::string::npos)
      << ending.err;
  EXPECT_NE(ending.err.find(": super-user-name: not asked\n"), std::string::npos) << ending.err;
  EXPECT_FALSE(fs::exists(dir.path / "out"));
}

// The problem lines of a run: standard error less its spacing lines.
std::vector<std::string> problems(const Ending& ending) {
  // Blank lines are only spacing, so they are dropped before comparing the problem list line by
  // line.
  std::vector<std::string> listed;
  for (const std::string& line : lines(ending.err)) {
    if (!line.empty()) listed.push_back(line);
  }
  return listed;
}

struct ProblemCase {
  const char* name;
  std::string answers;
  /// The lines expected, where @missingPrompt@ stands for the prompt of the question missing.
  std::vector<std::string> expected;
  // Applied by chmod after writeAnswers, replacing writePrivate's 0600. 0644 makes the file
  // readable by others.
  mode_t mode = 0600;
};

// Lets gtest print a failing case by its name rather than its bytes.
void PrintTo(const ProblemCase& c, std::ostream* out) { *out << c.name; }

class ProblemRun : public testing::TestWithParam<ProblemCase> {};

// The answers file is named relatively and found through the run's directory. All problems must
// come in one list, in order: refusals by line, then the missing keys without a line number. The
// list has no escape bytes because it is piped, and nothing is written.
TEST_P(ProblemRun, ListsEveryProblemOnStandardErrorAndWritesNothing) {
  const ProblemCase& c = GetParam();
  TempDir dir;
  fs::path file = writeAnswers(dir.path, c.answers);
  // c.mode overrides the 0600 writeAnswers set. The result of chmod is not checked.
  chmod(file.c_str(), c.mode);
  Ending ending =
      run({.args = {"eks", "-o", (dir.path / "out").string(), "--answers", "answers.yaml"},
           .directory = dir.path,
           .environment = answersEnvironment()});
  EXPECT_EQ(ending.status, 2);
  std::vector<std::string> expected;
  for (const std::string& line : c.expected) {
    expected.push_back(test_support::fillPlaceholders(
        line, {{"missingPrompt", questionPrompt(kEKSPlatform, keys::kEKSClusterName)}}));
  }
  EXPECT_EQ(problems(ending), expected) << ending.err;
  EXPECT_EQ(ending.err.find('\x1b'), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path / "out"));
}

const char kDeclined[] =
    "fqdn: ctl.example.com\n"
    "efs-filesystem-id: fs-0123abcd\n"
    "efs-role-arn: arn:aws:iam::123456789012:role/efs-csi\n"
    "eks-cluster-name: prod-eks\n"
    "load-balancer-role-arn: arn:aws:iam::123456789012:role/lb-controller\n"
    "load-balancer-subnet-ids: subnet-0a1b2c3d\n"
    "advanced-configuration: no\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ProblemRun,
    testing::Values(
        ProblemCase{"TwoRefusedAndOneMissing",
                    "fqdn: ctl.example.com\n"
                    "efs-filesystem-id: fs-0123abcd extra\n"
                    "efs-role-arn: arn:aws:iam::123456789012:role/efs/csi\n"
                    "load-balancer-role-arn: arn:aws:iam::123456789012:role/lb-controller\n"
                    "load-balancer-subnet-ids: subnet-0a1b2c3d\n"
                    "advanced-configuration: no\n",
                    {"answers.yaml:2: efs-filesystem-id: one word expected, without white space",
                     "answers.yaml:3: efs-role-arn: Invalid IAM Role ARN. Please enter a valid IAM "
                     "Role ARN (e.g., arn:aws:iam::123456789012:role/SampleRole).",
                     "answers.yaml: eks-cluster-name: missing: @missingPrompt@"}},
        ProblemCase{"RefusedYesNoCountsAsNo",
                    std::string(kDeclined).replace(std::string(kDeclined).find("no\n"), 3,
                                                   "maybe\nhigh-availability: yes\n"),
                    {"answers.yaml:8: high-availability: not asked",
                     "answers.yaml:7: advanced-configuration: Invalid input. Please enter 'yes', "
                     "'no', 'y', or 'n'."}},
        ProblemCase{"UnknownKeyWithItsSuggestion",
                    std::string(kDeclined) + "fqnd: x\nkarpentre: yes\nzzz: 1\n",
                    {"answers.yaml:8: fqnd: unknown key; did you mean fqdn?",
                     "answers.yaml:9: karpentre: unknown key; did you mean karpenter?",
                     "answers.yaml:10: zzz: unknown key"}},
        ProblemCase{"PlainSecretInAReadableFile",
                    std::string(kDeclined) + "opensearch-password: hunter2\n",
                    {"answers.yaml:8: opensearch-password: a secret written as a plain value in a "
                     "file other users can read; make the file private (chmod 600) or give it as "
                     "{env: NAME} or {file: PATH}"},
                    0644}),
    [](const testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

// The YAML parse error and the duplicate key are both reported with line and column: the unclosed
// flow sequence at 3:1, the line after the input ends, and the second fqdn at 8:1. Each fills
// exactly one standard-error line with nothing on standard output.
TEST(AnswersFile, YAMLErrorsAndDuplicatesNameTheirPlace) {
  TempDir dir;
  struct Case {
    std::string answers;
    std::string start;
  };
  for (const Case& c :
       {Case{"fqdn: ctl.example.com\nefs-role-arn: [unclosed\n", "answers.yaml:3:1: "},
        Case{std::string(kDeclined) + "fqdn: other.example.com\n", "answers.yaml:8:1: "}}) {
    fs::path file = writeAnswers(dir.path, c.answers);
    Ending ending =
        run({.args = {"eks", "-o", (dir.path / "out").string(), "--answers", "answers.yaml"},
             .directory = dir.path});
    EXPECT_EQ(ending.status, 2);
    EXPECT_TRUE(ending.err.starts_with(c.start)) << ending.err;
    EXPECT_EQ(ending.err.find('\n'), ending.err.size() - 1) << ending.err;
    EXPECT_EQ(ending.out, "");
  }
}

// sh runs the program as "$0" with the answers missing most keys, then cat prints whatever of the
// piped input is left. Output ending in "status 2" followed by the whole input proves the program
// read none of it.
TEST(AnswersFile, StandardInputIsNeverReadWithoutATerminal) {
  TempDir dir;
  fs::path file = writeAnswers(dir.path, "fqdn: ctl.example.com\n");
  // What the program leaves of its standard input, the shell's cat prints after it.
  const std::string piped = testdata("eks_declined.answers");
  Ending ending = run(
      {.args = {"-c", "\"$0\" eks -o out --answers answers.yaml; echo status $?; cat", kProgram},
       .input = piped,
       .directory = dir.path,
       .program = "/bin/sh"});
  EXPECT_TRUE(ending.out.ends_with("status 2\n" + piped)) << ending.out;
  EXPECT_NE(ending.err.find("efs-filesystem-id: missing"), std::string::npos) << ending.err;
}

// With "-" the answers come from standard input. The accepted "n" still appears after its (yes/no)
// prompt, and one document is written.
TEST(AnswersFile, ReadFromStandardInputWithADash) {
  TempDir dir;
  Ending ending = run({.args = {"baremetal", "-o", "out", "--answers", "-"},
                       .input = "fqdn: ctl.example.com\nadvanced-configuration: n\n",
                       .directory = dir.path});
  EXPECT_EQ(ending.status, 0) << ending.err;
  EXPECT_NE(ending.out.find("(yes/no) : n\n"), std::string::npos) << ending.out;
  EXPECT_EQ(everythingUnder(dir.path / "out").size(), 1u);
}

// Answered keys are shown rather than asked. The key the file lacks (super-user-name, needed with
// -u) and the refused "maybe" are asked at the terminal, and the password from the environment
// never appears on screen.
TEST(TerminalRun, AnsweredNotAskedRefusedAndMissingAskedNoSecretShown) {
  TempDir dir;
  writePrivate(dir.path / "answers.yaml",
               "fqdn: ctl.example.com\n"
               "super-user-password: {env: SUPER_USER_PASSWORD}\n"
               "advanced-configuration: maybe\n");
  TerminalSession terminal(
      {.args = {"baremetal", "-u", "-o", "out", "--answers", "answers.yaml"},
       .directory = dir.path,
       .environment = {"TERM=xterm", "NO_COLOR=1",
                       std::string("SUPER_USER_PASSWORD=") + kSuperUserPassword}});
  ASSERT_TRUE(terminal.started());
  const std::string namePrompt = questionPrompt(kBaremetalPlatform, keys::kSuperUserName);
  const std::string advancedPrompt =
      questionPrompt(kBaremetalPlatform, keys::kAdvancedConfiguration);
  const std::string fqdnPrompt = questionPrompt(kBaremetalPlatform, keys::kFQDN);
  ASSERT_TRUE(terminal.readUntil(namePrompt)) << terminal.output;
  // Typing waits until the program has switched echo off. Keys sent earlier would be echoed by the
  // kernel and change the screen.
  ASSERT_TRUE(terminal.waitForEcho(false));
  terminal.type("ops@example.com\r");
  // Each of these prompts is printed with one blank after it.
  const std::string refusal =
      advancedPrompt + " maybe\r\nInvalid input. Please enter 'yes', 'no', 'y', or 'n'.\r\n" +
      "Visit [";
  ASSERT_TRUE(terminal.readUntil(refusal)) << terminal.output;
  ASSERT_TRUE(terminal.readUntil("for more info.\r\n" + advancedPrompt + " ")) << terminal.output;
  ASSERT_TRUE(terminal.waitForEcho(false));
  terminal.type("no\r");
  terminal.readUntil("successfully");
  // finish returns a wait status, so it is decoded with WIFEXITED and WEXITSTATUS.
  int status = terminal.finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string& screen = terminal.output;
  // fqdn comes from the file: it is shown once with its answer at the very top and never asked.
  EXPECT_TRUE(screen.starts_with(fqdnPrompt + " ctl.example.com\r\n")) << screen;
  EXPECT_NE(screen.find(questionPrompt(kBaremetalPlatform, keys::kSuperUserPassword) +
                        " (from the answers file)\r\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("s3cret"), std::string::npos) << screen;
  EXPECT_EQ(test_support::occurrences(screen, fqdnPrompt), 1u);
  std::vector<fs::path> documents = everythingUnder(dir.path / "out");
  ASSERT_EQ(documents.size(), 1u);
  // The document holds the environment's password with its surrounding blanks trimmed: "  s3cret
  // pass  " is stored as the base64 of "s3cret pass".
  EXPECT_NE(readFile(documents[0]).find("\"" + encodeBase64("s3cret pass") + "\""),
            std::string::npos);
}

// The typed gke_full interview is saved into a directory that doesn't exist yet. The saved file
// must be exactly 0600 (07777 also masks the set-id and sticky bits) and must hold each secret key
// with no value.
TEST(SaveAnswers, TypedAnswersSavedPrivateWithoutSecretsAndGiveTheSameDocument) {
  const Script& s = script("gke_full");
  TempDir dir;
  const fs::path saved = dir.path / "saved" / "answers.yaml";
  std::vector<std::string> args = commandLine(s, (dir.path / "first").string());
  args.insert(args.end(), {"--save-answers", saved.string()});
  Ending first = run({.args = args,
                      .input = testdata(std::string(s.name) + ".answers"),
                      .directory = dir.path,
                      .environment = trustTestRoot()});
  ASSERT_EQ(first.status, 0) << first.err;
  struct stat status;
  ASSERT_EQ(stat(saved.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  std::string text = readFile(saved);
  expectNoSecret(text);
  EXPECT_NE(text.find("\nsuper-user-password:\n"), std::string::npos) << text;

  // The secrets given again, the saved answers write the same document.
  for (auto [key, reference] : std::vector<std::pair<std::string, std::string>>{
           {"super-user-password", "{env: SUPER_USER_PASSWORD}"},
           {"jfrog-password", "{env: JFROG_PASSWORD}"},
           {"storage-account-key", "{file: storage.key}"},
           {"certificate", "{file: cert.pem}"},
           {"private-key", "{file: key.pem}"}}) {
    // Replaces "\nKEY:\n", whose length is the key's plus 3. For "jfrog-password" that is 17
    // characters, replaced by the same key with an {env:} or {file:} reference. The files resolve
    // against dir.path, where writeAnswers puts them and the second run starts.
    size_t at = text.find("\n" + key + ":\n");
    ASSERT_NE(at, std::string::npos) << key;
    text.replace(at, key.size() + 3, "\n" + key + ": " + reference + "\n");
  }
  fs::path file = writeAnswers(dir.path, text);
  const fs::path out = dir.path / "second";
  Ending second = run({.args = withAnswers(s, out, file),
                       .directory = dir.path,
                       .environment = answersEnvironment()});
  EXPECT_EQ(second.status, 0) << second.err;
  fs::path document = theDocument(out);
  if (document.empty()) return;
  expectGolden(readFile(document), testdataPath(std::string(s.name) + ".yaml"),
               scriptPlaceholders(out.string()));
}

// The golden eks_full answers are saved to another directory. The certificate reference is kept
// but written with cert.pem's full path, so the second run, started from that directory, still
// reaches the files and gives the golden document.
TEST(SaveAnswers, ReferencesKeptSoTheSavedFileAloneGivesTheSameDocument) {
  const Script& s = script("eks_full");
  TempDir dir;
  fs::path file = writeAnswers(dir.path, answersOf(s));
  const fs::path saved = dir.path / "elsewhere" / "saved.yaml";
  std::vector<std::string> args = withAnswers(s, dir.path / "first", file);
  args.insert(args.end(), {"--save-answers", saved.string()});
  Ending first = run({.args = args, .directory = dir.path, .environment = answersEnvironment()});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string text = readFile(saved);
  expectNoSecret(text);
  EXPECT_NE(text.find("\ncertificate: {file: " + (dir.path / "cert.pem").string() + "}\n"),
            std::string::npos)
      << text;
  const fs::path out = dir.path / "second";
  Ending second = run({.args = withAnswers(s, out, saved),
                       .directory = dir.path / "elsewhere",
                       .environment = answersEnvironment()});
  EXPECT_EQ(second.status, 0) << second.err;
  fs::path document = theDocument(out);
  if (document.empty()) return;
  expectGolden(readFile(document), testdataPath(std::string(s.name) + ".yaml"),
               scriptPlaceholders(out.string()));
}

// A directory at the save path is refused before any question. Standard output is only the error
// line, the exit status is 2, and no document directory is made.
TEST(SaveAnswers, ADirectoryInTheFilesPlaceIsRefusedBeforeTheFirstQuestion) {
  TempDir dir;
  fs::create_directory(dir.path / "taken");
  Ending ending = run({.args = {"baremetal", "-o", "out", "--save-answers", "taken"},
                       .input = "ctl.example.com\nno\n",
                       .directory = dir.path});
  EXPECT_EQ(ending.status, 2);
  EXPECT_EQ(ending.out,
            "Error creating file: open " + (dir.path / "taken").string() + ": Is a directory\n");
  EXPECT_FALSE(fs::exists(dir.path / "out"));
}

}  // namespace
