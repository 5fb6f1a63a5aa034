// ARCHITECTURE.md's module table against the build: the modules `setupsmith_module` declares and
// the modules among their DEPS (written by CMake into the build tree at configure time), so the
// map cannot go stale without a failing test.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Modules in the order they are listed, each with the modules it may use.
struct Map {
  std::vector<std::string> order;
  std::map<std::string, std::set<std::string>> uses;
};

// The names written in backticks in `cell`.
std::vector<std::string> backticked(const std::string& cell) {
  std::vector<std::string> names;
  for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
    size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) break;
    names.push_back(cell.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return names;
}

// The rows of the table under "## Modules": "| `name` | job | `dep`, `dep` |" (or "—").
Map architectureMap(std::istream& in) {
  Map map;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("## ")) inSection = line == "## Modules";
    if (!inSection || !line.starts_with("| `")) continue;
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
    if (cells.size() < 3) continue;
    std::vector<std::string> name = backticked(cells.front());
    if (name.size() != 1) continue;
    map.order.push_back(name[0]);
    std::set<std::string>& uses = map.uses[name[0]];
    for (const std::string& used : backticked(cells[2])) uses.insert(used);
  }
  return map;
}

// The build's lines: "name: dep dep".
Map cmakeMap(std::istream& in) {
  Map map;
  for (std::string line; std::getline(in, line);) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    map.order.push_back(name);
    std::set<std::string>& uses = map.uses[name];
    std::istringstream deps(line.substr(colon + 1));
    for (std::string dep; deps >> dep;) uses.insert(dep);
  }
  return map;
}

std::string listed(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "nothing" : text;
}

class ModuleMap : public testing::Test {
 protected:
  void SetUp() override {
    std::ifstream architecture(SETUPSMITH_ARCHITECTURE);
    ASSERT_TRUE(architecture) << SETUPSMITH_ARCHITECTURE;
    std::ifstream built(SETUPSMITH_MODULE_MAP);
    ASSERT_TRUE(built) << SETUPSMITH_MODULE_MAP;
    documented_ = architectureMap(architecture);
    declared_ = cmakeMap(built);
  }

  Map documented_, declared_;
};

TEST_F(ModuleMap, NamesTheModulesCMakeDeclaresAndNoOthers) {
  ASSERT_FALSE(declared_.order.empty()) << "CMake declared no module";
  for (const auto& [name, uses] : declared_.uses) {
    EXPECT_TRUE(documented_.uses.contains(name))
        << "module " << name << " is built but missing from ARCHITECTURE.md's map";
  }
  for (const auto& [name, uses] : documented_.uses) {
    EXPECT_TRUE(declared_.uses.contains(name))
        << "ARCHITECTURE.md's map names " << name << ", which CMake does not build";
  }
  EXPECT_EQ(documented_.order.size(), documented_.uses.size()) << "a module listed twice";
}

TEST_F(ModuleMap, GivesEachModuleTheDepsCMakeDeclares) {
  for (const auto& [name, uses] : declared_.uses) {
    auto documented = documented_.uses.find(name);
    if (documented == documented_.uses.end()) continue;
    EXPECT_EQ(listed(documented->second), listed(uses))
        << "module " << name << ": ARCHITECTURE.md says it may use the first, CMake the second";
  }
}

TEST_F(ModuleMap, RunsBottomToTop) {
  // Dependencies run one way: each module comes after every module it may use.
  std::set<std::string> below;
  for (const std::string& name : documented_.order) {
    for (const std::string& used : documented_.uses[name]) {
      EXPECT_TRUE(below.contains(used)) << name << " uses " << used << ", listed after it";
    }
    below.insert(name);
  }
}

}  // namespace
