#include "answers/answers_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pki/base64.h"
#include "support/files.h"

namespace {

// The problem an outcome carries; an empty text when there is none.
AnswersFileError errorOf(const AnswersOutcome& outcome) {
  return outcome.error.value_or(AnswersFileError{});
}

using test_support::TempDir;
using test_support::writeFile;

constexpr uid_t kOtherUser = 12345;

std::string describe(const AnswerNode& node);

std::string place(int line, int column) {
  return "@" + std::to_string(line) + ":" + std::to_string(column);
}

// The entries as one line: `key@L:C=value`, a scalar "quoted" with its place, a mapping in
// braces and a sequence in brackets.
std::string describe(const std::vector<AnswerEntry>& entries) {
  std::string text;
  for (const AnswerEntry& entry : entries) {
    if (!text.empty()) text += " ";
    text += entry.key + place(entry.line, entry.column) + "=" + describe(entry.value);
  }
  return text;
}

std::string describe(const AnswerNode& node) {
  switch (node.kind) {
    case AnswerNode::Kind::kScalar:
      return "\"" + node.text + "\"" + place(node.line, node.column);
    case AnswerNode::Kind::kMapping:
      return "{" + describe(node.entries) + "}" + place(node.line, node.column);
    case AnswerNode::Kind::kSequence: {
      std::string text = "[";
      for (const AnswerNode& item : node.items) {
        if (text.size() > 1) text += " ";
        text += describe(item);
      }
      return text + "]" + place(node.line, node.column);
    }
  }
  return "";
}

TEST(ParseAnswers, AcceptsMappingsOfAnswersAsTyped) {
  struct Case {
    std::string_view bytes;
    std::string_view tree;
  };
  for (const Case& c : {
           Case{"fqdn: ctl.example.com\n", R"(fqdn@1:1="ctl.example.com"@1:7)"},
           // Plain scalars stay the characters written: no booleans, numbers or nulls.
           Case{"a: yes\nb: 0123\nc: 1e3\nd: null\ne: ~\n",
                R"(a@1:1="yes"@1:4 b@2:1="0123"@2:4 c@3:1="1e3"@3:4 d@4:1="null"@4:4 )"
                R"(e@5:1="~"@5:4)"},
           Case{"a:\nb: ''\nc:", R"(a@1:1=""@1:3 b@2:1=""@2:4 c@3:1=""@3:3)"},
           Case{"a: \"x\\ty\"\nb: 'it''s'\n", "a@1:1=\"x\ty\"@1:4 b@2:1=\"it's\"@2:4"},
           Case{"a: |\n  one\n  two\nb: >-\n  one\n  two\n",
                "a@1:1=\"one\ntwo\n\"@1:4 b@4:1=\"one two\"@4:4"},
           Case{"labels:\n  - key: app\n    value: web\n  - key: tier\n    value: ''\n",
                R"(labels@1:1=[{key@2:5="app"@2:10 value@3:5="web"@3:12}@2:5 )"
                R"({key@4:5="tier"@4:10 value@5:5=""@5:12}@4:5]@2:3)"},
           Case{"tolerations: []\n", R"(tolerations@1:1=[]@1:14)"},
           Case{"password: {env: PW}\ncertificate: {file: tls/cert.pem}\n",
                R"(password@1:1={env@1:12="PW"@1:17}@1:11 )"
                R"(certificate@2:1={file@2:15="tls/cert.pem"@2:21}@2:14)"},
           Case{"a: 1\r\nb: 2\r\n", R"(a@1:1="1"@1:4 b@2:1="2"@2:4)"},
           Case{"\xEF\xBB\xBF"
                "a: 1\n",
                R"(a@1:1="1"@1:4)"},
           Case{"# answers\n%YAML 1.1\n---\na: 1  # the first\n...\n", R"(a@4:1="1"@4:4)"},
           Case{"{a: 1, b: [x, y]}", R"(a@1:2="1"@1:5 b@1:8=["x"@1:12 "y"@1:15]@1:11)"},
           // Columns count characters, not bytes.
           Case{"\xC3\xA9t\xC3\xA9: \xC3\xBC\n", "\xC3\xA9t\xC3\xA9@1:1=\"\xC3\xBC\"@1:6"},
           // As deep as a list of mappings: what shape each key takes is the interviews' to check.
           Case{"a: {b: {c: d}}\nl: [[x]]\n",
                R"(a@1:1={b@1:5={c@1:9="d"@1:12}@1:8}@1:4 l@2:1=[["x"@2:6]@2:5]@2:4)"},
           // A key given twice in different mappings is no duplicate.
           Case{"l:\n  - a: 1\n  - a: 2\na: 3\n",
                R"(l@1:1=[{a@2:5="1"@2:8}@2:5 {a@3:5="2"@3:8}@3:5]@2:3 a@4:1="3"@4:4)"},
       }) {
    std::vector<AnswerEntry> entries;
    AnswersOutcome read = parseAnswers(c.bytes, &entries);
    AnswersFileError error = errorOf(read);
    ASSERT_TRUE(read.ok()) << c.bytes << "\n"
                           << error.line << ":" << error.column << ": " << error.text;
    EXPECT_EQ(describe(entries), c.tree) << c.bytes;
  }
}

TEST(ParseAnswers, RefusesWhatAnAnswersFileMayNotHoldAtItsPlace) {
  struct Case {
    std::string_view bytes;
    int line;
    int column;
    std::string_view text;
  };
  const std::string kMapping = "the file must be a mapping of keys to answers";
  const std::string kEmpty = "the file is empty: it must be a mapping of keys to answers";
  const std::string kAnchors = "anchors and aliases are not accepted";
  const std::string kTooDeep =
      "nested too deeply: the deepest answer is a list of mappings of text";
  const std::string kNotUTF8 = "the file is not UTF-8";
  for (const Case& c : {
           Case{"", 1, 1, kEmpty},
           Case{"# nothing but a comment\n", 1, 1, kEmpty},
           Case{"ctl.example.com\n", 1, 1, kMapping},
           Case{"---\n", 2, 1, kMapping},
           Case{"- a\n- b\n", 1, 1, kMapping},
           Case{"a: &x 1\nb: *x\n", 1, 4, kAnchors},
           Case{"a: *x\n", 1, 4, kAnchors},
           Case{"l: &x\n  - 1\n", 1, 4, kAnchors},
           Case{"a: !!str 1\n", 1, 4, "tags are not accepted"},
           Case{"a: !secret {file: x}\n", 1, 4, "tags are not accepted"},
           Case{"fqdn: a\nfqdn: b\n", 2, 1, "the key 'fqdn' is given twice"},
           Case{"l:\n  - a: 1\n    a: 2\n", 3, 5, "the key 'a' is given twice"},
           Case{"\"a\\e\": 1\n\"a\\e\": 2\n", 2, 1, "the key 'a\\x1b' is given twice"},
           Case{"? [a]\n: 1\n", 1, 3, "a key must be text, not a list or a mapping"},
           Case{"l:\n  - {a: 1}: 2\n", 2, 5, "a key must be text, not a list or a mapping"},
           Case{"a:\n  - b:\n      - c\n", 3, 7, kTooDeep},
           Case{"a: {b: {c: {d: e}}}\n", 1, 12, kTooDeep},
           Case{"a: [[[x]]]\n", 1, 6, kTooDeep},
           Case{"a: 1\n---\nb: 2\n", 2, 1, "the file holds more than one document"},
           Case{"a: b: c\n", 1, 5, "mapping values are not allowed in this context"},
           Case{"a: 'open\n", 2, 1,
                "found unexpected end of stream (while scanning a quoted scalar at line 1)"},
           Case{"a: 1\n\tb: 2\n", 2, 1,
                "found a tab character that violates indentation (while scanning a plain "
                "scalar at line 1)"},
           Case{"a: \xFF\n", 1, 4, kNotUTF8},
           Case{"a: 1\nb: \xC3\n", 2, 4, kNotUTF8},
           Case{"a: \xC0\xAF\n", 1, 4, kNotUTF8},  // an overlong "/"
           Case{"\xFF\xFE"
                "a\0:\0",
                1, 1, kNotUTF8},                    // UTF-16 with its byte-order mark
           Case{"\xE9t\xE9: 1\n", 1, 1, kNotUTF8},  // Latin-1
           Case{std::string_view("a: 1\r\nb: \0\n", 11), 2, 4,
                "control characters are not allowed"},
           Case{"a: \x01\n", 1, 4, "control characters are not allowed"},
       }) {
    std::vector<AnswerEntry> entries;
    AnswersOutcome read = parseAnswers(c.bytes, &entries);
    AnswersFileError error = errorOf(read);
    EXPECT_FALSE(read.ok()) << c.bytes;
    EXPECT_EQ(std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + error.text,
              std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + std::string(c.text))
        << c.bytes;
    EXPECT_TRUE(entries.empty()) << c.bytes;
  }
}

TEST(ParseAnswers, TakesOneMebibyteAndRefusesAByteMoreWithoutAPlace) {
  std::string bytes = "a: 1\n#";
  bytes.resize(size_t{1} << 20, 'x');
  std::vector<AnswerEntry> entries;
  AnswersOutcome read = parseAnswers(bytes, &entries);
  AnswersFileError error = errorOf(read);
  EXPECT_TRUE(read.ok()) << error.text;
  EXPECT_EQ(describe(entries), R"(a@1:1="1"@1:4)");

  bytes += 'x';
  entries.clear();
  error = errorOf(parseAnswers(bytes, &entries));
  EXPECT_FALSE(error.text.empty());
  EXPECT_EQ(error.line, 0);
  EXPECT_EQ(error.column, 0);
  EXPECT_EQ(error.text, "the file is larger than 1 MiB");
}

// Files in a private directory of their own, and the reading of them.
class AnswersFileTest : public testing::Test {
 protected:
  std::string write(const std::string& name, std::string_view content, mode_t mode = 0600) {
    std::string path = (dir_.path / name).string();
    writeFile(path, content);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path;
  }

  TempDir dir_;
};

TEST_F(AnswersFileTest, ReadsAFileAndNamesItsDirectory) {
  std::filesystem::create_directory(dir_.path / "conf");
  std::string path = write("conf/answers.yaml", "fqdn: ctl.example.com\n");
  AnswersFile file;
  AnswersOutcome read = readAnswersFile(path, &file);
  AnswersFileError error = errorOf(read);
  ASSERT_TRUE(read.ok()) << error.text;
  EXPECT_EQ(file.name, path);
  EXPECT_EQ(file.directory, (dir_.path / "conf").string());
  EXPECT_TRUE(file.isPrivate);
  EXPECT_EQ(describe(file.entries), R"(fqdn@1:1="ctl.example.com"@1:7)");

  // A relative name's directory is made absolute against the working directory.
  std::filesystem::path working = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path);
  bool readThere = readAnswersFile("conf/answers.yaml", &file).ok();
  std::string directory = file.directory;
  error = errorOf(readAnswersFile("answers.yaml", &file));
  bool readHere = error.text.empty();
  std::filesystem::current_path(working);
  ASSERT_TRUE(readThere);
  EXPECT_EQ(directory, (dir_.path / "conf").string());
  EXPECT_FALSE(readHere);
  EXPECT_EQ(error.text, "cannot be read: No such file or directory");
}

TEST_F(AnswersFileTest, RefusesWhatIsNotARegularFileOfAtMostOneMebibyte) {
  std::string fifo = (dir_.path / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string big(size_t{1} << 20, '#');
  big += "\n";
  struct Case {
    std::string path;
    std::string text;
  };
  for (const Case& c : {
           Case{(dir_.path / "missing").string(), "cannot be read: No such file or directory"},
           Case{dir_.path.string(), "is a directory"},
           // Opened without waiting for a writer.
           Case{fifo, "is not a regular file"},
           Case{write("big", big), "the file is larger than 1 MiB"},
           Case{write("broken", "a: [\n"),
                "did not find expected node content (while parsing "
                "a flow node at line 2)"},
       }) {
    AnswersFile file;
    AnswersOutcome read = readAnswersFile(c.path, &file);
    AnswersFileError error = errorOf(read);
    EXPECT_FALSE(read.ok()) << c.path;
    EXPECT_EQ(error.text, c.text) << c.path;
  }
}

TEST_F(AnswersFileTest, IsPrivateOnlyWhenNobodyButItsOwnerCanReadIt) {
  struct Case {
    const char* name;
    mode_t mode;
    const char* setup;  // run on the file with `%s` its path, or nullptr
    bool isPrivate;
  };
  bool root = geteuid() == 0;
  int count = 0;
  for (const Case& c : {
           Case{"owner only", 0600, nullptr, true},
           Case{"owner read-only", 0400, nullptr, true},
           Case{"group may write, not read", 0620, nullptr, true},
           Case{"group may read", 0640, nullptr, false},
           Case{"others may read", 0604, nullptr, false},
           // The named entry stays in the ACL though the mask takes its access away.
           Case{"a named user in the ACL", 0600, "setfacl -m u:12345:r '%s' && chmod g-r '%s'",
                false},
           Case{"a named group in the ACL", 0600, "setfacl -m g:12345:r '%s' && chmod g-r '%s'",
                false},
           Case{"the ACL's base entries only", 0600, "setfacl -m u::rw,g::-,o::- '%s'", true},
       }) {
    std::string path = write("answers" + std::to_string(count++), "a: 1\n", c.mode);
    if (c.setup != nullptr) {
      std::string command(4096, '\0');
      command.resize(snprintf(command.data(), command.size(), c.setup, path.c_str(), path.c_str()));
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    AnswersFile file;
    AnswersOutcome read = readAnswersFile(path, &file);
    AnswersFileError error = errorOf(read);
    ASSERT_TRUE(read.ok()) << c.name << ": " << error.text;
    EXPECT_EQ(file.isPrivate, c.isPrivate) << c.name;
  }
  if (!root) GTEST_SKIP() << "a file of another user needs root";
  std::string theirs = write("theirs", "a: 1\n");
  ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
  AnswersFile file;
  AnswersOutcome read = readAnswersFile(theirs, &file);
  AnswersFileError error = errorOf(read);
  ASSERT_TRUE(read.ok()) << error.text;
  EXPECT_FALSE(file.isPrivate);
}

// Reads "-" with `input` as standard input, which is restored afterwards.
AnswersOutcome readFromStandardInput(int input, AnswersFile* file) {
  int savedInput = dup(STDIN_FILENO);
  EXPECT_GE(savedInput, 0);
  EXPECT_EQ(dup2(input, STDIN_FILENO), STDIN_FILENO);
  close(input);
  AnswersOutcome read = readAnswersFile("-", file);
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  return read;
}

TEST_F(AnswersFileTest, ReadsStandardInputToItsEnd) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::string content =
      "\xEF\xBB\xBF"
      "fqdn: ctl.example.com\r\nlabels:\r\n  - key: a\r\n";
  ASSERT_EQ(::write(pipeEnds[1], content.data(), content.size()),
            static_cast<ssize_t>(content.size()));
  close(pipeEnds[1]);
  AnswersFile file;
  AnswersOutcome read = readFromStandardInput(pipeEnds[0], &file);
  AnswersFileError error = errorOf(read);
  ASSERT_TRUE(read.ok()) << error.text;
  EXPECT_EQ(file.name, "-");
  EXPECT_EQ(file.directory, std::filesystem::current_path().string());
  EXPECT_TRUE(file.isPrivate);
  EXPECT_EQ(describe(file.entries),
            R"(fqdn@1:1="ctl.example.com"@1:7 labels@2:1=[{key@3:5="a"@3:10}@3:5]@3:3)");

  // A redirect larger than what is first read is read whole, up to the limit; readable by
  // others, it is still private.
  std::string padded(size_t{300} << 10, '#');
  padded += "\na: 1\n";
  std::string tooLarge((size_t{1} << 20) + 1, '#');
  for (const std::string& bytes : {padded, tooLarge}) {
    int input = open(write("redirected", bytes, 0644).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    error = errorOf(readFromStandardInput(input, &file));
    bool read = error.text.empty();
    EXPECT_EQ(read, bytes == padded) << bytes.size();
    if (read) {
      EXPECT_TRUE(file.isPrivate);
      EXPECT_EQ(describe(file.entries), R"(a@2:1="1"@2:4)");
    } else {
      EXPECT_EQ(error.text, "the file is larger than 1 MiB");
    }
  }
}

// A secret reference as the file would hold it.
AnswerNode reference(const std::string& kind, const std::string& text) {
  AnswerNode node{.kind = AnswerNode::Kind::kMapping};
  node.entries.push_back(AnswerEntry{.key = kind, .value = AnswerNode{.text = text}});
  return node;
}

TEST_F(AnswersFileTest, ReadsSecretFilesInTheShapeOfTheirQuestion) {
  const std::string pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
  write("password", "hunter2\n");
  write("two-lines", "hunter2\n\n");
  write("spaced", " hunter2 \r\n");
  std::filesystem::create_directory(dir_.path / "tls");
  write("tls/cert.pem", pem);
  write("tls/key.b64", "\n  TUlJQg==  \n");
  std::string absolute = write("absolute", "storage-key");

  AnswersFile answers{.name = "answers.yaml", .directory = dir_.path.string()};
  struct Case {
    std::string path;
    SecretShape shape;
    std::string value;
  };
  for (const Case& c : {
           Case{"password", SecretShape::kPassword, "hunter2"},
           Case{"two-lines", SecretShape::kPassword, "hunter2\n"},
           Case{"spaced", SecretShape::kText, " hunter2 \r"},
           Case{"tls/cert.pem", SecretShape::kPEM, encodeBase64(pem)},
           Case{"tls/key.b64", SecretShape::kPEM, "TUlJQg=="},
           Case{absolute, SecretShape::kText, "storage-key"},
       }) {
    std::string value;
    SecretOutcome read = readSecretReference(answers, reference("file", c.path), c.shape, &value);
    EXPECT_TRUE(read.ok()) << c.path << ": " << read.problem;
    EXPECT_EQ(value, c.value) << c.path;
  }
}

TEST_F(AnswersFileTest, ReadsAVariableOnceAndOverwritesItsValue) {
  ASSERT_EQ(setenv("SETUPSMITH_TEST_SECRET", "hunter2", 1), 0);
  char* stored = getenv("SETUPSMITH_TEST_SECRET");
  AnswersFile answers{.name = "-", .directory = dir_.path.string()};
  std::string value;
  SecretOutcome read = readSecretReference(answers, reference("env", "SETUPSMITH_TEST_SECRET"),
                                           SecretShape::kPassword, &value);
  ASSERT_TRUE(read.ok()) << read.problem;
  EXPECT_EQ(value, "hunter2");
  // The bytes the environment held are zeros now, and the variable is gone.
  EXPECT_EQ(std::string(stored, 7), std::string(7, '\0'));
  EXPECT_EQ(getenv("SETUPSMITH_TEST_SECRET"), nullptr);
  EXPECT_EQ(readSecretReference(answers, reference("env", "SETUPSMITH_TEST_SECRET"),
                                SecretShape::kPassword, &value)
                .problem,
            "the environment variable SETUPSMITH_TEST_SECRET is not set");

  // A PEM text in a variable is encoded as from a file; a password keeps its line feed.
  const std::string pem = "-----BEGIN PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----\n";
  ASSERT_EQ(setenv("SETUPSMITH_TEST_KEY", pem.c_str(), 1), 0);
  ASSERT_TRUE(readSecretReference(answers, reference("env", "SETUPSMITH_TEST_KEY"),
                                  SecretShape::kPEM, &value)
                  .ok());
  EXPECT_EQ(value, encodeBase64(pem));
  ASSERT_EQ(setenv("SETUPSMITH_TEST_SECRET", "hunter2\n", 1), 0);
  ASSERT_TRUE(readSecretReference(answers, reference("env", "SETUPSMITH_TEST_SECRET"),
                                  SecretShape::kPassword, &value)
                  .ok());
  EXPECT_EQ(value, "hunter2\n");
}

TEST_F(AnswersFileTest, RefusesReferencesItCannotRead) {
  std::filesystem::create_directory(dir_.path / "tls");
  std::string big(size_t{1} << 20, 'A');
  big += "\n";
  write("big", big);
  AnswersFile answers{.name = "answers.yaml", .directory = dir_.path.string()};
  AnswerNode twoEntries = reference("file", "a");
  twoEntries.entries.push_back(AnswerEntry{.key = "env", .value = AnswerNode{.text = "B"}});
  AnswerNode nested = reference("file", "");
  nested.entries[0].value.kind = AnswerNode::Kind::kSequence;
  const std::string kShape = "a secret is text, {file: PATH} or {env: NAME}";
  struct Case {
    const char* name;
    AnswerNode node;
    std::string problem;
  };
  for (const Case& c : {
           Case{"a sequence", AnswerNode{.kind = AnswerNode::Kind::kSequence}, kShape},
           Case{"another key", reference("path", "a"), kShape},
           Case{"two keys", twoEntries, kShape},
           Case{"a list for a name", nested, kShape},
           Case{"a missing file", reference("file", "nope"),
                "the file nope cannot be read: No such file or directory"},
           Case{"a directory", reference("file", "tls"), "the file tls is a directory"},
           Case{"a large file", reference("file", "big"), "the file big is larger than 1 MiB"},
           Case{"no file name", reference("file", ""), "the file name is empty"},
           Case{"a NUL in the name", reference("file", std::string("big\0x", 5)),
                "the file name holds a NUL character"},
           Case{"an unset variable", reference("env", "SETUPSMITH_TEST_UNSET"),
                "the environment variable SETUPSMITH_TEST_UNSET is not set"},
           Case{"no variable name", reference("env", ""),
                "'' is not the name of an environment variable"},
           Case{"a variable name with =", reference("env", "A=B"),
                "'A=B' is not the name of an environment variable"},
       }) {
    std::string value;
    EXPECT_EQ(readSecretReference(answers, c.node, SecretShape::kPassword, &value).problem,
              c.problem)
        << c.name;
  }
}

}  // namespace
