// Differential target: every generated answer matcher must accept exactly what its pattern
// accepts in RE2, on any bytes.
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
  PatternOracle oracle;
  std::unique_ptr<RE2> re;
};

const std::vector<Compiled>& compiled() {
  static const std::vector<Compiled> all = [] {
    std::vector<Compiled> result;
    for (PatternOracle& oracle : patternOracles()) {
      auto re = std::make_unique<RE2>(oracle.pattern);
      if (!re->ok()) std::abort();
      result.push_back({std::move(oracle), std::move(re)});
    }
    return result;
  }();
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  for (const Compiled& c : compiled()) {
    if (c.oracle.matches(answer) != RE2::PartialMatch(answer, *c.re)) std::abort();
  }
  return 0;
}
