// Differential target: every answer form's generated matcher must accept exactly what its
// reference pattern accepts in RE2, on any bytes.
#include <re2/re2.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "prompts/answer_forms.h"

namespace {

struct Compiled {
  const AnswerForm* form;
  std::unique_ptr<RE2> re;
};

const std::vector<Compiled>& compiled() {
  static const std::vector<Compiled> all = [] {
    std::vector<Compiled> result;
    for (const AnswerForm& form : answerForms()) {
      auto re = std::make_unique<RE2>(form.reference);
      if (!re->ok()) std::abort();
      result.push_back({&form, std::move(re)});
    }
    return result;
  }();
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  for (const Compiled& c : compiled()) {
    if (c.form->matches(answer) != RE2::PartialMatch(answer, *c.re)) std::abort();
  }
  return 0;
}
