// The answers file's parser, as properties: every place it gives (a refusal's, a key's, a
// value's) lies within the input; an accepted tree is no deeper than a list of mappings under a
// key, holds no key twice in a mapping and only UTF-8 text; the same bytes give the same result
// again, and a byte-order mark in front changes nothing.
//
// Input: the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "answers/answers_file.h"
#include "text/utf8.h"

namespace {

// The largest line and column a place in `input` can have: lines are counted over every break
// the parser may take for one (LF, CR, NEL, LS, PS), and the end of the input starts a line of its
// own when it ends inside one; columns over the longest run between LF and CR, one past the end
// included.
struct Bounds {
  int lines = 2;
  int columns = 1;
};

Bounds boundsOf(std::string_view input) {
  Bounds bounds;
  int column = 1;
  for (size_t i = 0; i < input.size();) {
    DecodedChar decoded = decodeUTF8(input.substr(i));
    i += decoded.width;
    bool lineFeed = decoded.code == '\n' || decoded.code == '\r';
    if (lineFeed || decoded.code == 0x85 || decoded.code == 0x2028 || decoded.code == 0x2029) {
      ++bounds.lines;
    }
    column = lineFeed ? 1 : column + 1;
    bounds.columns = std::max(bounds.columns, column);
  }
  return bounds;
}

bool within(const Bounds& bounds, int line, int column) {
  return line >= 1 && line <= bounds.lines && column >= 1 && column <= bounds.columns;
}

bool isUTF8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    DecodedChar decoded = decodeUTF8(text.substr(i));
    if (!decoded.valid) return false;
    i += decoded.width;
  }
  return true;
}

void check(const AnswerNode& node, const Bounds& bounds, int depth);

void check(const std::vector<AnswerEntry>& entries, const Bounds& bounds, int depth) {
  std::set<std::string> keys;
  for (const AnswerEntry& entry : entries) {
    if (!keys.insert(entry.key).second) std::abort();
    if (!isUTF8(entry.key) || !within(bounds, entry.line, entry.column)) std::abort();
    check(entry.value, bounds, depth);
  }
}

// `depth` counts the collections around `node`, the top mapping included.
void check(const AnswerNode& node, const Bounds& bounds, int depth) {
  if (!within(bounds, node.line, node.column)) std::abort();
  switch (node.kind) {
    case AnswerNode::Kind::kScalar:
      if (!isUTF8(node.text) || !node.entries.empty() || !node.items.empty()) std::abort();
      return;
    case AnswerNode::Kind::kMapping:
      if (depth >= 3 || !node.text.empty() || !node.items.empty()) std::abort();
      check(node.entries, bounds, depth + 1);
      return;
    case AnswerNode::Kind::kSequence:
      if (depth >= 3 || !node.text.empty() || !node.entries.empty()) std::abort();
      for (const AnswerNode& item : node.items) check(item, bounds, depth + 1);
      return;
  }
}

bool same(const AnswerNode& a, const AnswerNode& b);

bool same(const std::vector<AnswerEntry>& a, const std::vector<AnswerEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.key == y.key && x.line == y.line && x.column == y.column && same(x.value, y.value);
  });
}

bool same(const AnswerNode& a, const AnswerNode& b) {
  return a.kind == b.kind && a.text == b.text && a.line == b.line && a.column == b.column &&
         same(a.entries, b.entries) &&
         std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(),
                    [](const auto& x, const auto& y) { return same(x, y); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<AnswerEntry> entries;
  const AnswersOutcome outcome = parseAnswers(input, &entries);
  const bool parsed = outcome.ok();
  const AnswersFileError error = outcome.error.value_or(AnswersFileError{});

  Bounds bounds = boundsOf(input);
  if (parsed) {
    check(entries, bounds, 1);
  } else if (error.text.empty() || !within(bounds, error.line, error.column)) {
    std::abort();
  }

  std::vector<AnswerEntry> again;
  const AnswersOutcome againOutcome = parseAnswers(input, &again);
  if (againOutcome.ok() != parsed) std::abort();
  const AnswersFileError againError = againOutcome.error.value_or(AnswersFileError{});
  if (parsed ? !same(entries, again)
             : againError.line != error.line || againError.column != error.column ||
                   againError.text != error.text) {
    std::abort();
  }

  if (!input.starts_with("\xEF\xBB\xBF")) {
    std::string marked = "\xEF\xBB\xBF" + std::string(input);
    std::vector<AnswerEntry> markedEntries;
    const AnswersOutcome markedOutcome = parseAnswers(marked, &markedEntries);
    if (markedOutcome.ok() != parsed) std::abort();
    const AnswersFileError markedError = markedOutcome.error.value_or(AnswersFileError{});
    if (parsed ? !same(entries, markedEntries)
               : markedError.line != error.line || markedError.column != error.column ||
                     markedError.text != error.text) {
      std::abort();
    }
  }
  return 0;
}
