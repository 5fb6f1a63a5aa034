/*
 * Converts golden files to expected text and back. fillPlaceholders swaps each @name@ for its
 * value, and insertPlaceholders swaps values back for names. expectGolden either compares the
 * actual text with the filled file or, when SETUPSMITH_REGENERATE_GOLDEN is 1, rewrites the file
 * from the actual text.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "settings/settings.h"
#include "support/files.h"
#include "text/replace_all.h"

namespace test_support {

const std::vector<Placeholder>& settingsPlaceholders() {
  // Built once, on the first call; allOf appends the extra placeholders after these.
  static const std::vector<Placeholder> placeholders = {
      {"docsBaseURL", std::string(settings::docsBaseURL)},
      {"installerAPIGroup", std::string(settings::installerAPIGroup)},
      {"awsServiceDomain", std::string(settings::awsServiceDomain)},
      {"gcpServiceAccountDomain", std::string(settings::gcpServiceAccountDomain)},
      {"defaultSuperUserName", std::string(settings::defaultSuperUserName)},
  };
  return placeholders;
}

namespace {

std::vector<Placeholder> allOf(const std::vector<Placeholder>& extra) {
  std::vector<Placeholder> all = settingsPlaceholders();
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

}  // namespace

std::string fillPlaceholders(std::string text, const std::vector<Placeholder>& extra) {
  // Settings go first, then extra, and each replacement works on the result of the one before it.
  for (const Placeholder& p : allOf(extra)) text = replaceAll(text, "@" + p.name + "@", p.value);
  return text;
}

std::string insertPlaceholders(std::string text, const std::vector<Placeholder>& extra) {
  std::vector<Placeholder> all = allOf(extra);
  // The longer value is replaced first, so with "docs.example.com" and "example.com" the shorter
  // cannot split the longer one; stable_sort keeps list order among values of equal length.
  std::stable_sort(all.begin(), all.end(), [](const Placeholder& a, const Placeholder& b) {
    return a.value.size() > b.value.size();
  });
  for (const Placeholder& p : all) {
    // Empty values are skipped, so a setting with no text never gets a placeholder written for it.
    if (!p.value.empty()) text = replaceAll(text, p.value, "@" + p.name + "@");
  }
  return text;
}

bool regeneratingGolden() {
  const char* value = std::getenv("SETUPSMITH_REGENERATE_GOLDEN");
  // Only exactly "1" turns regeneration on; any other value leaves the comparison in place.
  return value != nullptr && std::string_view(value) == "1";
}

std::string golden(const std::filesystem::path& path, const std::vector<Placeholder>& extra) {
  return fillPlaceholders(readFile(path), extra);
}

void expectGolden(std::string_view actual, const std::filesystem::path& path,
                  const std::vector<Placeholder>& extra) {
  if (regeneratingGolden()) {
    // Returns without expecting anything, so the test passes, and the diff of the golden file
    // shows what changed.
    writeFile(path, insertPlaceholders(std::string(actual), extra));
    return;
  }
  EXPECT_EQ(actual, golden(path, extra)) << "golden file " << path.string();
}

}  // namespace test_support
