// The answer forms that the pattern-checked prompts accept, one table row each: its name, its
// generated matcher (patterns.h), the same pattern in RE2 syntax, and an example answer. The
// prompts take their matchers and the examples they show from here; the tests and the fuzz
// target `patterns` compile the RE2 patterns and hold each matcher to its pattern on every input,
// and start their edits from the examples. The program itself never compiles an RE2 pattern.
//
// Changing a form: its rule in patterns.re.in and its row in answer_forms.cc, then the cases in
// pattern_prompts_test.cc. A new form adds an AnswerFormId, a matcher and a row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Names a row of the table.
enum class AnswerFormId {
  kIPv4,
  kEmail,
  kFqdn,
  kOpenSearchEndpoint,
  kDatabaseHostName,
  kAcmArn,
  kIamRoleArn,
  kGkeServiceAccount,
  kEcrEndpoint,
  kEfsId,
  kClusterEndpoint,
  kSubnetId,
};

/// One answer form.
struct AnswerForm {
  /// The row's name in code.
  AnswerFormId id;
  /// The row's name in test and fuzzer reports.
  std::string_view name;
  /// The generated matcher: true when the whole answer has this form.
  bool (*matches)(const std::string& answer);
  /// The same pattern in RE2 syntax, anchored at both ends, with the built-in domains filled in
  /// (every character of a domain matches only itself).
  std::string reference;
  /// An answer of this form, accepted by both; a prompt that shows an example shows this one.
  std::string example;
};

/// Every answer form, one row each, built at first use.
const std::vector<AnswerForm>& answerForms();

/// The row named `id`.
const AnswerForm& answerForm(AnswerFormId id);
