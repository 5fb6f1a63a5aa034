#include "cli/edit_distance.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "text/case_fold.h"

namespace cli {

size_t editDistance(std::string_view a, std::string_view b) {
  std::string longer = foldCase(a), shorter = foldCase(b);
  // One row of the table at a time, as long as the shorter word: memory stays small however
  // long a mistyped word is.
  if (longer.size() < shorter.size()) std::swap(longer, shorter);
  std::vector<size_t> row(shorter.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (size_t i = 1; i <= longer.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= shorter.size(); ++j) {
      size_t above = row[j];
      row[j] =
          longer[i - 1] == shorter[j - 1] ? diagonal : 1 + std::min({diagonal, above, row[j - 1]});
      diagonal = above;
    }
  }
  return row[shorter.size()];
}

bool suggestable(std::string_view name, std::string_view word) {
  return foldCase(name).starts_with(foldCase(word)) || editDistance(name, word) <= 2;
}

}  // namespace cli
