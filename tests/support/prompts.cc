#include "support/prompts.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <sstream>

#include "support/run.h"

namespace test_support {

namespace {

// The platform's answers template, with the super-user questions in it (-u), read once.
const std::string& answersTemplate(const Platform& platform) {
  static std::mutex lock;
  static std::map<std::string, std::string, std::less<>> templates;
  std::lock_guard<std::mutex> guard(lock);
  auto found = templates.find(platform.name);
  if (found != templates.end()) return found->second;
  Ending ending = run({.args = {std::string(platform.name), "-u", "--answers-template"}});
  EXPECT_EQ(ending.status, 0) << ending.err;
  return templates.emplace(std::string(platform.name), std::move(ending.out)).first->second;
}

}  // namespace

// The prompt is the comment above the key in the built program's answers template, which is
// read once per platform and process.
std::string questionPrompt(const Platform& platform, std::string_view key, std::string_view field) {
  // The template is blocks parted by empty lines: the comments, then the key's line. The first
  // comment of a block is the question's prompt; a list's block has a comment per field.
  std::istringstream in(answersTemplate(platform));
  const std::string keyLine = std::string(key) + ":";
  const std::string fieldComment = "#   " + std::string(field) + ": ";
  std::string first, ofField, line;
  while (std::getline(in, line)) {
    if (line.empty()) {
      first.clear();
      ofField.clear();
    } else if (first.empty() && line.starts_with("# ")) {
      first = line.substr(2);
    } else if (!field.empty() && line.starts_with(fieldComment)) {
      ofField = line.substr(fieldComment.size());
    } else if (line == keyLine || line.starts_with(keyLine + " ")) {
      return field.empty() ? first : ofField;
    }
  }
  ADD_FAILURE() << platform.name << " asks no question " << key
                << (field.empty() ? "" : "." + std::string(field));
  return "";
}

std::string printedPrompt(const Platform& platform, std::string_view key, std::string_view field) {
  return questionPrompt(platform, key, field) + " ";
}

}  // namespace test_support
