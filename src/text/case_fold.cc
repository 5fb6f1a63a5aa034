#include "text/case_fold.h"

// ASCII only, as every comparison of the program has been so far: the callers compare the result
// with ASCII words (command names, yes/no, registry types, sizes). Growing this into Unicode case
// folding changes all of them at once.
std::string foldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}
