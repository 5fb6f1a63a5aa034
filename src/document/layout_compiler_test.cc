// The layout compiler and the C++ compiler together are what stop a broken template at build
// time: the first refuses a broken template syntax, the second a field the record does not have,
// at the template's line. A template of the tests' own is compiled with the program and rendered.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/config_data.h"
#include "document/layouts.h"
#include "document/render.h"
#include "settings/settings.h"
#include "support/files.h"

extern const Layout testLayout;

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status;
  std::string output;  // what it wrote to standard error
};

// What the file at `path` holds; nothing when it was not made.
std::string contentOf(const fs::path& path) {
  return fs::exists(path) ? test_support::readFile(path) : std::string();
}

Outcome runShell(const std::string& command, const fs::path& errors) {
  int status = std::system((command + " 2>" + errors.string()).c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contentOf(errors)};
}

// A template in a private directory, compiled by the layout compiler into out.cc beside it.
struct Compiled {
  test_support::TempDir temp;
  Outcome run;

  explicit Compiled(const std::string& text) {
    test_support::writeFile(temp.path / "t.yaml.in", text);
    run = runShell(std::string(LAYOUT_COMPILER) + " " + generated().string() +
                       " testLayout=" + (temp.path / "t.yaml.in").string(),
                   temp.path / "err");
  }
  fs::path generated() const { return temp.path / "out.cc"; }
};

TEST(LayoutCompilerTest, RefusesBrokenTemplates) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"a: \"{{.Key}}\"\n", "{{.Key}} outside a block"},
      {"{{#NamespaceLabels}}\n    {{.Key}}: x\n",
       "t.yaml.in:1: {{#NamespaceLabels}} is never closed"},
      {"{{#Tolerations}}\n{{#NamespaceLabels}}\n", "t.yaml.in:2: blocks do not nest"},
      {"{{#Tolerations}}\n{{/Tolerations}}\n", "t.yaml.in:2: empty block"},
      {"{{#Labels}}\nx\n{{/Labels}}\n", "no block for Labels"},
      {"{{#Tolerations}}\nx\n{{/NamespaceLabels}}\n", "{{/NamespaceLabels}} closes no block"},
      {"a: \"{{Size}\"\n", "t.yaml.in:1: unterminated {{"},
      {"a: \"{{Size + 1}}\"\n", "t.yaml.in:1: bad field name: Size + 1"},
      {"a: {{setting:a-b}}\n", "bad setting name: a-b"},
      {"a: b", "the file must end with a line feed"},
      {"{{! a comment that never ends\n", "a comment line must end with }}"},
  };
  for (const Case& c : cases) {
    Compiled compiled(c.text);
    EXPECT_EQ(compiled.run.status, 1) << c.text;
    EXPECT_NE(compiled.run.output.find(c.message), std::string::npos) << c.text << "\n"
                                                                      << compiled.run.output;
    EXPECT_TRUE(contentOf(compiled.generated()).empty()) << "no half-made output for " << c.text;
  }
}

// What the record does not allow passes the layout compiler and stops the C++ compiler at the
// template's line, as it stops the build.
TEST(LayoutCompilerTest, TheBuildRefusesFieldsTheRecordCannotRender) {
  struct Case {
    const char* text;
    const char* where;
    const char* message;
  } cases[] = {
      {"a: \"{{Sise}}\"\n", "t.yaml.in:1:", "Sise"},
      {"x: 1\n{{#NamespaceLabels}}\n    {{.Key}}: {{.Valeu}}\n{{/NamespaceLabels}}\n",
       "t.yaml.in:3:", "Valeu"},
      {"x: 1\n{{#Tolerations}}\n    - {{.Effects}}\n{{/Tolerations}}\n", "t.yaml.in:3:", "Effects"},
      {"a: {{setting:installerApiGroup}}\n", "t.yaml.in:1:", "installerApiGroup"},
      {"x: 1\na: {{MinReplicaCount}}\n",
       "t.yaml.in:2:", "only a bool or a string field can be inserted"},
      {"a: {{Tolerations}}\n", "t.yaml.in:1:", "only a bool or a string field can be inserted"},
      {"a: x{{StarDomain}}\n",
       "t.yaml.in:1:", "a string outside double quotes must be a whole key or a whole value"},
      {"a: {{StarDomain}}{{Size}}\n", "t.yaml.in:1:", "a string outside double quotes"},
      {"a: {{StarDomain}} # c\n", "t.yaml.in:1:", "a string outside double quotes"},
  };
  for (const Case& c : cases) {
    Compiled compiled(c.text);
    ASSERT_EQ(compiled.run.status, 0) << c.text << "\n" << compiled.run.output;
    Outcome cxx = runShell(std::string(LAYOUT_CXX) + " " + compiled.generated().string(),
                           compiled.temp.path / "cxx-err");
    EXPECT_NE(cxx.status, 0) << c.text;
    EXPECT_NE(cxx.output.find(c.where), std::string::npos) << c.text << "\n" << cxx.output;
    EXPECT_NE(cxx.output.find(c.message), std::string::npos) << c.text << "\n" << cxx.output;
  }
}

// The same check passes a sound template, so the refusals above are the fields' doing.
TEST(LayoutCompilerTest, TheBuildTakesASoundTemplate) {
  Compiled compiled("a: \"{{Size}}\"\nb: {{HA}} and {{ExternalLB}}\nc: {{StarDomain}}\n");
  ASSERT_EQ(compiled.run.status, 0) << compiled.run.output;
  Outcome cxx = runShell(std::string(LAYOUT_CXX) + " " + compiled.generated().string(),
                         compiled.temp.path / "cxx-err");
  EXPECT_EQ(cxx.status, 0) << cxx.output;
}

// testdata/compiler_test.yaml.in, compiled with the tests: each insertion lands where the
// template puts it and is written as that place needs.
TEST(LayoutCompilerTest, RendersWhatTheTemplateSays) {
  ConfigData data;
  data.Size = "say \"hi\"";
  data.StarDomain = "a: b";
  data.HA = true;
  const std::string longKey(1025, 'k');
  data.NamespaceLabels = {{"team", "a: b"}, {longKey, "v"}};
  data.PodTolerationsEnabled = true;
  data.Tolerations = {{"k1", "Exists", "", "NoSchedule"}};
  EXPECT_EQ(renderDocument(data, testLayout),
            "quoted: \"pre say \\\"hi\\\" post\"\n"
            "bare: \"a: b\"\n"
            "flags: true and false\n"
            "setting: " +
                std::string(settings::installerAPIGroup) +
                "/v1\n"
                "\"a: b\": key\n"
                "labels:\n"
                "  team: \"a: b\"\n"
                "  ? " +
                longKey +
                "\n"
                "  : v\n"
                "tolerations:\n"
                "  - key: \"k1\"\n"
                "    effect: NoSchedule\n");
  EXPECT_EQ(testLayout.name, "compiler_test.yaml.in");
}

}  // namespace
