// The answer forms that the pattern-checked prompts accept, one table row each: everything a
// prompt says and tests of its form. The tests and the fuzz target `patterns` hold each generated
// matcher to the row's RE2 pattern; the program itself never compiles an RE2 pattern.
//
// A new form is a rule in patterns.re.in, an AnswerFormID, a row, and its accepted and refused
// cases in pattern_prompts_test.cc (a form without both fails that test).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Names a row of the table.
enum class AnswerFormID {
  kIPv4,
  kEmail,
  kFQDN,
  kOpenSearchEndpoint,
  kDatabaseHostName,
  kACMARN,
  kIAMRoleARN,
  kGKEServiceAccount,
  kECREndpoint,
  kEFSFileSystemID,
  kClusterEndpoint,
  kSubnetID,
};

/// One answer form.
struct AnswerForm {
  /// The row's name in code.
  AnswerFormID id;
  /// The row's name in test and fuzzer reports.
  std::string_view name;
  /// The generated matcher: true when the whole answer has this form.
  bool (*matches)(const std::string& answer);
  /// The same pattern in RE2 syntax, anchored at both ends, with the built-in domains filled in
  /// (every character of a domain matches only itself).
  std::string reference;
  /// An answer of this form, accepted by both; a prompt that shows an example shows this one.
  std::string example;
  /// What a prompt adds to its question: " (e.g., ", the example and "): "; empty for none.
  std::string hint;
  /// The red line a prompt prints for an answer it refuses; empty for a form asked only within a
  /// list.
  std::string refusal;
  /// What a prompt also requires beyond the pattern; null when the pattern says it all.
  bool (*alsoRequires)(const std::string& answer) = nullptr;
  /// A form whose answers a prompt for this one accepts as well.
  std::optional<AnswerFormID> alternative = std::nullopt;
};

/// Every answer form, one row each, built at first use.
const std::vector<AnswerForm>& answerForms();

/// The row named `id`.
const AnswerForm& answerForm(AnswerFormID id);

/// Whether a prompt for `form` accepts `answer`: the pattern, what the row also requires, or the
/// alternative form.
bool acceptsAnswer(const AnswerForm& form, const std::string& answer);
