// A long run of refused answers at one prompt takes no more memory than a short one: ten times as
// many refusals must leave the program's peak resident set size where it was, give or take
// a little. Each kind of reading is tried: a one-word pattern prompt, a yes/no prompt, and the
// one-line certificate prompt. The interview then goes on and writes its usual document. And
// memory that runs out ends the run with a message, never an abort. And the memory of a run that
// has written its document, taken just before the process exits, holds no secret it was given.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "interview/platforms.h"
#include "interview/questions.h"
#include "pki/base64.h"
#include "support/files.h"
#include "support/prompts.h"
#include "support/run.h"
#include "support/scripts.h"

namespace {

namespace fs = std::filesystem;
using test_support::answers;
using test_support::commandLine;
using test_support::Ending;
using test_support::everythingUnder;
using test_support::expectedDocument;
using test_support::joined;
using test_support::kProgram;
using test_support::printedPrompt;
using test_support::readFile;
using test_support::run;
using test_support::Script;
using test_support::script;
using test_support::TempDir;
using test_support::trustTestRoot;

struct RefusalCase {
  const char* name;
  const char* script;
  /// The line of the script (from 1) before which the refused answers go.
  size_t line;
  const char* refused;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.script << " line " << c.line; }

const RefusalCase kRefusals[] = {
    {"fqdn", "baremetal_declined", 1, "not a domain name"},
    {"yes_no", "baremetal_declined", 2, "perhaps"},
    {"certificate", "eks_full", 21, "bm90IGEgY2VydGlmaWNhdGU="},
};

// Growth allowed from 10,000 to 100,000 refusals; measured, it is under 100 KiB. A leak of 24 bytes
// per refusal would exceed it.
constexpr long kSlackKiB = 2048;

class RefusedAnswers : public testing::TestWithParam<RefusalCase> {
 protected:
  long peakAfter(size_t refusals) {
    const RefusalCase& c = GetParam();
    const Script& s = script(c.script);
    std::vector<std::string> lines = answers(s);
    lines.insert(lines.begin() + static_cast<long>(c.line - 1), refusals, c.refused);
    TempDir dir;
    const fs::path out = dir.path / "out";
    // The sanitizer's quarantine keeps freed memory on purpose; it would hide what this measures.
    std::vector<std::string> environment = trustTestRoot();
    environment.push_back("ASAN_OPTIONS=quarantine_size_mb=0");
    Ending ending = run({.args = commandLine(s, out.string()),
                         .input = joined(lines),
                         .directory = dir.path,
                         .environment = environment,
                         .peakLauncher = SETUPSMITH_PEAK_LAUNCHER});
    EXPECT_EQ(ending.status, 0) << ending.err.substr(0, 2000);
    std::vector<fs::path> files = everythingUnder(out);
    EXPECT_EQ(files.size(), 1u);
    if (files.size() == 1) {
      EXPECT_EQ(readFile(files[0]), expectedDocument(s, out.string()));
    }
    EXPECT_GT(ending.peakKiB, 0);
    return ending.peakKiB;
  }
};

TEST_P(RefusedAnswers, TakeConstantMemory) {
  long tenThousand = peakAfter(10'000);
  long hundredThousand = peakAfter(100'000);
  EXPECT_LE(hundredThousand, tenThousand + kSlackKiB)
      << "peak after 10,000 refusals: " << tenThousand << " KiB, after 100,000: " << hundredThousand
      << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Prompts, RefusedAnswers, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(OutOfMemory, EndsTheRunWithAMessageAndLeavesNothing) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer reserves terabytes of address space at start, so no limit on it can hold, and
  // its operator new ends the process when memory runs out instead of throwing.
  GTEST_SKIP() << "memory exhaustion cannot reach the program under AddressSanitizer";
#endif
  const Script& s = script("baremetal_declined");
  TempDir dir;
  const fs::path out = dir.path / "out";
  // One answer line far longer than the memory the program may take.
  std::string input(100'000'000, 'a');
  input.append("\n").append(joined(answers(s)));
  const std::function<void()> limit = [] {
    const rlimit addressSpace = {64L << 20, 64L << 20};
    setrlimit(RLIMIT_AS, &addressSpace);
  };
  Ending ending = run({.args = commandLine(s, out.string()),
                       .input = input,
                       .directory = dir.path,
                       .environment = trustTestRoot(),
                       .beforeExec = limit});
  EXPECT_EQ(ending.signal, 0) << ending.err.substr(0, 2000);
  EXPECT_EQ(ending.status, 2) << ending.err.substr(0, 2000);
  // As at the end of input, a line feed first ends the prompt's line.
  EXPECT_EQ(ending.err, "\nsetupsmith: out of memory; no file was written\n");
  // The first question, as printed.
  EXPECT_EQ(ending.out, printedPrompt(*s.platform, keys::kFQDN));
  EXPECT_TRUE(everythingUnder(dir.path).empty());
}

constexpr char kGdb[] = "/usr/bin/gdb";

// The memory of the program running `s` to its end, taken by gdb's gcore as the process makes its
// last system call (exit_group), everything freed and nothing yet given back to the system.
// Empty (with a test failure) when no core could be taken. `prepare` may write files in the
// run's directory and returns words added to the command line.
std::string memoryAtExit(
    const Script& s,
    const std::function<std::vector<std::string>(const fs::path&)>& prepare = nullptr) {
  TempDir dir;
  const fs::path out = dir.path / "out";
  const fs::path core = dir.path / "core";
  std::vector<std::string> args = {
      "-nx",    "-batch", "-ex", "set pagination off",     "-ex", "catch syscall exit_group",
      "-ex",    "run",    "-ex", "gcore " + core.string(), "-ex", "kill",
      "--args", kProgram};
  for (std::string& word : commandLine(s, out.string())) args.push_back(std::move(word));
  if (prepare) {
    for (std::string& word : prepare(dir.path)) args.push_back(std::move(word));
  }
  Ending ending = run({.args = std::move(args),
                       .input = joined(answers(s)),
                       .directory = dir.path,
                       .environment = trustTestRoot(),
                       .program = kGdb});
  EXPECT_EQ(everythingUnder(out).size(), 1u) << ending.out << ending.err;
  if (!fs::exists(core)) {
    ADD_FAILURE() << "no core taken: " << ending.out << ending.err;
    return {};
  }
  return readFile(core);
}

// A sanitized build keeps freed memory in its quarantine on purpose, and its shadow memory makes a
// core too large to take: what these tests look for cannot be seen there.
bool skipWithoutGdb() {
#ifdef __SANITIZE_ADDRESS__
  return true;
#else
  return geteuid() != 0 || access(kGdb, X_OK) != 0;
#endif
}

// The secrets of `s` that must not be in `memory`, in clear and as the document's base64.
void expectNoCopyOf(const std::string& memory, const std::vector<std::string>& secrets) {
  ASSERT_FALSE(memory.empty());
  for (const std::string& secret : secrets) {
    for (const std::string& form : {secret, encodeBase64(secret)}) {
      EXPECT_EQ(memory.find(form), std::string::npos) << "a copy of " << form;
    }
  }
}

TEST(MemoryAtExit, HoldsNoCopyOfThePasswordFlagNorOfTheKeysText) {
  if (skipWithoutGdb()) GTEST_SKIP() << "needs root, gdb and a build without the address sanitizer";
  const Script& s = script("eks_full");
  std::string memory = memoryAtExit(s);
  expectNoCopyOf(memory, {"S3cret pass"});
  const std::string pem = *decodeBase64(test_support::testCertificates().keyBase64);
  const std::string body = pem.substr(pem.find('\n') + 1, 64);
  EXPECT_EQ(memory.find(body), std::string::npos) << "the key's PEM text";
}

// What is answered (the password typed at its question, the key pasted as base64, both piped
// here, the same reading) passes through the console's input buffer, which the console wipes
// itself: this case passes once that wiping is in.
TEST(MemoryAtExit, HoldsNoCopyOfTheTypedPasswordNorOfTheKeysBase64) {
  if (skipWithoutGdb()) GTEST_SKIP() << "needs root, gdb and a build without the address sanitizer";
  const std::string key = test_support::testCertificates().keyBase64;
  expectNoCopyOf(memoryAtExit(script("gke_full")),
                 {"s3cret pass", key.substr(0, 64), key.substr(key.size() - 64)});
}

// A private answers file may give secrets in plain text; the parsed file is freed at the end of
// the run, and what it held must not stay behind in freed memory.
TEST(MemoryAtExit, HoldsNoCopyOfTheAnswersFilesPlainSecrets) {
  if (skipWithoutGdb()) GTEST_SKIP() << "needs root, gdb and a build without the address sanitizer";
  const std::string suPassword = "Plain su pw 71";
  const std::string jfrogPassword = "Plain jf pw 72";
  const auto writeAnswers = [&](const fs::path& dir) {
    std::string yaml = test_support::testdata("gke_full.answers.yaml");
    const auto plain = [&](const std::string& reference, const std::string& secret) {
      size_t at = yaml.find(reference);
      ASSERT_NE(at, std::string::npos) << reference;
      yaml.replace(at, reference.size(), "\"" + secret + "\"");
    };
    plain("{env: SUPER_USER_PASSWORD}", suPassword);
    plain("{env: JFROG_PASSWORD}", jfrogPassword);
    const auto writePrivate = [](const fs::path& path, const std::string& content) {
      test_support::writeFile(path, content);
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    };
    writePrivate(dir / "cert.pem", *decodeBase64(test_support::testCertificates().certBase64));
    writePrivate(dir / "key.pem", *decodeBase64(test_support::testCertificates().keyBase64));
    writePrivate(dir / "storage.key", "c3RvcmFnZWtleQ==\n");
    writePrivate(dir / "answers.yaml", yaml);
    return std::vector<std::string>{"--answers", (dir / "answers.yaml").string()};
  };
  expectNoCopyOf(memoryAtExit(script("gke_full"), writeAnswers), {suPassword, jfrogPassword});
}

}  // namespace
