// Golden files: expected documents and transcripts kept under version control, with the texts
// that vary by build or by run written as placeholders, `@name@`, where `name` is the name of
// the built-in setting or of the value the placeholder stands for.
//
// Setting SETUPSMITH_REGENERATE_GOLDEN=1 in the environment of a test run turns every golden
// comparison into a write: the actual text goes back into the golden file with the placeholders
// put back in, so that an intended change of a text is one edit, one run and a reviewed diff.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

/// One placeholder: `@name@` in a golden file stands for `value`.
struct Placeholder {
  /// The name between the two @ signs.
  std::string name;
  /// The text it stands for.
  std::string value;
};

/// The built-in settings as placeholders: docsBaseURL, installerAPIGroup, awsServiceDomain,
/// gcpServiceAccountDomain and defaultSuperUserName, each named as in settings/settings.h.
const std::vector<Placeholder>& settingsPlaceholders();

/// `text` with the settings' placeholders and those of `extra` replaced by their values.
std::string fillPlaceholders(std::string text, const std::vector<Placeholder>& extra = {});

/// The reverse of fillPlaceholders: every value of the settings and of `extra` in `text`
/// replaced by its placeholder, longer values first so that a value inside another is never
/// taken for it.
std::string insertPlaceholders(std::string text, const std::vector<Placeholder>& extra = {});

/// Whether SETUPSMITH_REGENERATE_GOLDEN is set to 1.
bool regeneratingGolden();

/// The golden file at `path` with its placeholders filled in (see fillPlaceholders); throws
/// when it cannot be read.
std::string golden(const std::filesystem::path& path, const std::vector<Placeholder>& extra = {});

/// Expects `actual` to equal the golden file at `path` with its placeholders filled in. When
/// regenerating, writes `actual` with its placeholders put back to `path` instead, and expects
/// nothing.
void expectGolden(std::string_view actual, const std::filesystem::path& path,
                  const std::vector<Placeholder>& extra = {});

}  // namespace test_support
