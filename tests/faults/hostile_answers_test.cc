// Hostile answers at every kind of prompt: an answer with a NUL byte inside, with bytes that are
// not UTF-8, wrapped in terminal control sequences, or several megabytes long. Each is built from
// the script's own answer, so it comes close to an acceptable one. A prompt that tests its answer
// must refuse it and ask again; a prompt that takes any word or line must store it exactly;
// a prompt with a default must take the default. Never a crash.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <sstream>

#include "interview/questions.h"
#include "pki/base64.h"
#include "support/files.h"
#include "support/prompts.h"
#include "support/run.h"
#include "support/scripts.h"
#include "text/replace_all.h"

namespace {

namespace fs = std::filesystem;
using test_support::answers;
using test_support::commandLine;
using test_support::Ending;
using test_support::everythingUnder;
using test_support::expectedDocument;
using test_support::joined;
using test_support::occurrences;
using test_support::questionPrompt;
using test_support::readFile;
using test_support::run;
using test_support::Script;
using test_support::script;
using test_support::TempDir;
using test_support::testdata;
using test_support::trustTestRoot;

struct Hostile {
  const char* name;
  /// The answer typed, made from the script's answer `v`.
  std::string (*typed)(const std::string& v);
  /// The word a one-word read takes from it.
  std::string (*word)(const std::string& v);
};

const Hostile kHostile[] = {
    {"nul", [](const std::string& v) { return v + std::string("\0x", 2); },
     [](const std::string& v) { return v + std::string("\0x", 2); }},
    // 0xFF is never UTF-8; 0xC3 starts a sequence that "(" breaks. Each becomes U+FFFD in a word.
    {"not_utf8", [](const std::string& v) { return v + "\xff\xc3("; },
     [](const std::string& v) { return v + "\xef\xbf\xbd\xef\xbf\xbd("; }},
    {"control_sequences",
     [](const std::string& v) { return "\x1b[2J\x1b]0;title\x07" + v + "\x1b[0m\x08"; },
     [](const std::string& v) { return "\x1b[2J\x1b]0;title\x07" + v + "\x1b[0m\x08"; }},
    // One word of three megabytes, of a character no pattern and no base64 text takes.
    {"megabytes", [](const std::string& v) { return v + std::string(3 << 20, '!'); },
     [](const std::string& v) { return v + std::string(3 << 20, '!'); }},
};

enum class Expect {
  /// Refused and asked again: the script's answer that follows it gives the usual document.
  kRefused,
  /// Stored as the word read from it.
  kWord,
  /// Stored as a password: the base64 form of the line.
  kPassword,
  /// Taken as an empty answer: the prompt's default.
  kDefault,
};

struct PromptCase {
  const char* script;
  /// The question that gets the hostile answer, by its key; for a counted list, `field` names
  /// the item's field, else the count is meant.
  std::string_view key;
  std::string_view field;
  Expect expect;
};

void PrintTo(const PromptCase& c, std::ostream* out) {
  *out << c.script << ": " << c.key << (c.field.empty() ? "" : ".") << c.field;
}

const PromptCase kPrompts[] = {
    {"eks_full", keys::kFQDN, "", Expect::kRefused},
    {"eks_full", keys::kEFSFileSystemID, "", Expect::kRefused},
    {"eks_full", keys::kEFSRoleARN, "", Expect::kRefused},
    {"eks_full", keys::kEKSClusterName, "", Expect::kWord},
    {"eks_full", keys::kLoadBalancerSubnetIDs, "", Expect::kRefused},
    {"eks_full", keys::kAdvancedConfiguration, "", Expect::kRefused},
    {"eks_full", keys::kControllerSize, "", Expect::kRefused},
    {"eks_full", keys::kRegistryType, "", Expect::kRefused},
    {"eks_full", keys::kECREndpoint, "", Expect::kRefused},
    {"eks_full", keys::kDatabaseEndpoint, "", Expect::kRefused},
    {"eks_full", keys::kCertificate, "", Expect::kRefused},
    {"eks_full", keys::kPrivateKey, "", Expect::kRefused},
    {"eks_full", keys::kOpenSearchEndpoint, "", Expect::kRefused},
    {"eks_full", keys::kOpenSearchUserName, "", Expect::kWord},
    {"eks_full", keys::kOpenSearchPassword, "", Expect::kPassword},
    {"eks_full", keys::kEKSClusterEndpoint, "", Expect::kRefused},
    {"eks_full", keys::kPodTolerations, "", Expect::kDefault},
    {"eks_full", keys::kPodTolerations, "operator", Expect::kRefused},
    {"gke_full", keys::kSuperUserName, "", Expect::kRefused},
    {"gke_full", keys::kSuperUserPassword, "", Expect::kPassword},
    {"gke_full", keys::kNFSServerAddress, "", Expect::kRefused},
    {"gke_full", keys::kIRSAServiceAccount, "", Expect::kRefused},
};

// The line (from 0) of `lines`, the answers of `s`, that answers the first question whose prompt
// is `prompt`: the fewest answers after which that prompt has been shown. (A question that
// takes its default when the input ends shows the next one too, so it must not come right before
// the one sought.) All of `lines` when no question shows it.
size_t answerLine(const Script& s, const std::vector<std::string>& lines, std::string_view prompt) {
  for (size_t kept = 0; kept < lines.size(); ++kept) {
    TempDir dir;
    Ending ending = run({.args = commandLine(s, (dir.path / "out").string()),
                         .input = joined({lines.begin(), lines.begin() + static_cast<long>(kept)}),
                         .directory = dir.path,
                         .environment = trustTestRoot()});
    if (ending.out.find(prompt) != std::string::npos) return kept;
  }
  return lines.size();
}

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  size_t last = text.find_last_not_of(" \t");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Walks the expected and the written document together; every scalar of the written one must be
// the expected one with `from` replaced by `to`.
void expectSameWith(const YAML::Node& expected, const YAML::Node& written, const std::string& from,
                    const std::string& to) {
  ASSERT_EQ(expected.Type(), written.Type());
  switch (expected.Type()) {
    case YAML::NodeType::Scalar:
      EXPECT_EQ(written.Scalar(), replaceAll(expected.Scalar(), from, to));
      return;
    case YAML::NodeType::Sequence:
      ASSERT_EQ(expected.size(), written.size());
      for (size_t i = 0; i < expected.size(); ++i)
        expectSameWith(expected[i], written[i], from, to);
      return;
    case YAML::NodeType::Map: {
      ASSERT_EQ(expected.size(), written.size());
      auto e = expected.begin();
      for (auto w = written.begin(); w != written.end(); ++w, ++e) {
        expectSameWith(e->first, w->first, from, to);
        expectSameWith(e->second, w->second, from, to);
      }
      return;
    }
    default:
      return;
  }
}

class HostileAnswers : public testing::TestWithParam<PromptCase> {};

TEST_P(HostileAnswers, AreRefusedOrStoredExactly) {
  const PromptCase& c = GetParam();
  const Script& s = script(c.script);
  const std::vector<std::string> lines = answers(s);
  const std::string prompt = questionPrompt(*s.platform, c.key, c.field);
  ASSERT_FALSE(prompt.empty());
  const size_t line = answerLine(s, lines, prompt);
  ASSERT_LT(line, lines.size()) << "no answer of " << s.name << " reaches " << prompt;
  const std::string& original = lines[line];
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(h.name);
    TempDir dir;
    const fs::path out = dir.path / "out";
    std::vector<std::string> input = lines;
    const std::string typed = h.typed(trimmed(original));
    if (c.expect == Expect::kRefused) {
      input.insert(input.begin() + static_cast<long>(line), typed);
    } else {
      input[line] = typed;
    }
    Ending ending = run({.args = commandLine(s, out.string()),
                         .input = joined(input),
                         .directory = dir.path,
                         .environment = trustTestRoot()});
    ASSERT_EQ(ending.status, 0) << ending.err;
    std::vector<fs::path> files = everythingUnder(out);
    ASSERT_EQ(files.size(), 1u);
    const std::string expected = expectedDocument(s, out.string());
    const std::string written = readFile(files[0]);
    switch (c.expect) {
      case Expect::kRefused:
        EXPECT_EQ(written, expected);
        break;
      case Expect::kDefault: {
        EXPECT_EQ(written, expected);
        const std::string message = "Invalid input, using default value: ";
        EXPECT_EQ(occurrences(ending.out, message),
                  occurrences(testdata(std::string(c.script) + ".txt"), message) + 1);
        break;
      }
      case Expect::kWord:
        expectSameWith(YAML::Load(expected), YAML::Load(written), original, h.word(original));
        break;
      case Expect::kPassword:
        expectSameWith(YAML::Load(expected), YAML::Load(written), encodeBase64(trimmed(original)),
                       encodeBase64(typed));
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Prompts, HostileAnswers, testing::ValuesIn(kPrompts),
                         [](const testing::TestParamInfo<PromptCase>& info) {
                           std::string name =
                               std::string(info.param.script) + "_" + std::string(info.param.key);
                           if (!info.param.field.empty())
                             name += "_" + std::string(info.param.field);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
