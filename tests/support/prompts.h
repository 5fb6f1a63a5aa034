// The prompts of the questions, found by key: tests wait for a question by what does not change,
// so that a question's new wording is one source line and regenerated goldens.
#pragma once

#include <string>
#include <string_view>

#include "interview/platforms.h"

namespace test_support {

/// The prompt of `key` (for a list, of `field` in its items; of its count question when `field`
/// is empty) as `platform`'s interview prints it, white space around it removed. Fails the
/// current test and returns "" when there is no such question.
std::string questionPrompt(const Platform& platform, std::string_view key,
                           std::string_view field = "");

/// `questionPrompt` as the interview prints it at a terminal: followed by its one blank, ready for
/// the answer.
std::string printedPrompt(const Platform& platform, std::string_view key,
                          std::string_view field = "");

}  // namespace test_support
