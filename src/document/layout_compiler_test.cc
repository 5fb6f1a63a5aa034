// The layout compiler is what stops a broken template at build time; run it on broken ones.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

struct CompilerRun {
  int status;
  std::string output;  // what it wrote to standard error
  std::string generated;
};

// What the file at `path` holds; nothing when the compiler did not make it.
std::string contentOf(const fs::path& path) {
  return fs::exists(path) ? test_support::readFile(path) : std::string();
}

CompilerRun compileTemplate(const std::string& text) {
  test_support::TempDir temp;
  const fs::path& dir = temp.path;
  test_support::writeFile(dir / "t.yaml.in", text);
  std::string command = std::string(LAYOUT_COMPILER) + " " + CONFIG_DATA_H + " " +
                        (dir / "out.cc").string() + " testLayout=" + (dir / "t.yaml.in").string() +
                        " 2>" + (dir / "err").string();
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contentOf(dir / "err"),
          contentOf(dir / "out.cc")};
}

TEST(LayoutCompilerTest, RefusesBrokenTemplates) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"a: \"{{Sise}}\"\n", "t.yaml.in:1: ConfigData has no field named Sise"},
      {"a: {{MinReplicaCount}}\n", "MinReplicaCount is neither a bool nor a string"},
      {"a: {{Tolerations}}\n", "Tolerations is neither a bool nor a string"},
      {"x: 1\n{{#NamespaceLabels}}\n    {{.Key}}: {{.Valeu}}\n{{/NamespaceLabels}}\n",
       "t.yaml.in:3: NamespaceLabel has no string field Valeu"},
      {"a: \"{{.Key}}\"\n", "{{.Key}} outside a block"},
      {"{{#NamespaceLabels}}\n    {{.Key}}: x\n",
       "t.yaml.in:1: {{#NamespaceLabels}} is never closed"},
      {"{{#Tolerations}}\n{{#NamespaceLabels}}\n", "t.yaml.in:2: blocks do not nest"},
      {"{{#Tolerations}}\n{{/Tolerations}}\n", "t.yaml.in:2: empty block"},
      {"{{#Labels}}\nx\n{{/Labels}}\n", "no block for Labels"},
      {"{{#Tolerations}}\nx\n{{/NamespaceLabels}}\n", "{{/NamespaceLabels}} closes no block"},
      {"a: x{{StarDomain}}\n", "{{StarDomain}} outside double quotes must be a whole key or"},
      {"a: {{StarDomain}}{{Size}}\n", "{{StarDomain}} outside double quotes"},
      {"a: {{StarDomain}} # c\n", "{{StarDomain}} outside double quotes"},
      {"a: \"{{Size}\"\n", "t.yaml.in:1: unterminated {{"},
      {"a: b", "the file must end with a line feed"},
      {"{{! a comment that never ends\n", "a comment line must end with }}"},
  };
  for (const Case& c : cases) {
    CompilerRun run = compileTemplate(c.text);
    EXPECT_EQ(run.status, 1) << c.text;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.text << "\n" << run.output;
    EXPECT_TRUE(run.generated.empty()) << "no half-made output for " << c.text;
  }
}

TEST(LayoutCompilerTest, CompilesPositionsAndBlocks) {
  CompilerRun run = compileTemplate(
      "{{! dropped}}\n"
      "k: \"pre {{Size}} post\"\n"
      "b: {{StarDomain}}\n"
      "f: {{HA}} and {{ExternalLB}}\n"
      "s: {{setting:installerAPIGroup}}/v1\n"
      "{{#NamespaceLabels}}\n"
      "  {{.Key}}: {{.Value}}\n"
      "{{/NamespaceLabels}}\n");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* piece :
       {"text(\"k: \\\"pre \"sv)", "string(&ConfigData::Size, Position::kQuoted)",
        "string(&ConfigData::StarDomain, Position::kBare)", "flag(&ConfigData::HA)",
        "flag(&ConfigData::ExternalLB)", "text(settings::installerAPIGroup)",
        "labelString(&NamespaceLabel::Key, Position::kKey)",
        "labelString(&NamespaceLabel::Value, Position::kBare)",
        "block(PieceKind::kLabelBlock, testLayoutBlock0)",
        "const Layout testLayout{\"t.yaml.in\", testLayoutPieces};"}) {
    EXPECT_NE(run.generated.find(piece), std::string::npos) << piece << "\n" << run.generated;
  }
  EXPECT_EQ(run.generated.find("dropped"), std::string::npos);
}

}  // namespace
