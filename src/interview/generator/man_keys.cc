// Writes the manual page with its table of answer keys filled in from the question table, so the
// page cannot drift from the keys the interviews ask by.
//   interview_man_keys TEMPLATE > PAGE
// The line of TEMPLATE that is exactly kMarker is replaced by one entry per key: the key, the
// commands that ask it, the rule its answer meets and when it is asked.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "document/config_data.h"
#include "interview/ask.h"
#include "interview/platforms.h"
#include "interview/questions.h"
#include "prompts/answer_forms.h"

namespace {

constexpr std::string_view kMarker = ".\\\" answer keys";

// `text` as roff text: backslashes and hyphens escaped, a leading dot or quote protected, and a
// place to break a long example after each slash.
std::string roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (c == '/') {
      out += "/\\:";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// The keys each command asks, in its order.
std::vector<std::string> keysOf(Interview interview) {
  InterviewFlags flags;
  flags.superUserFlag = true;
  TrustStore trust;
  std::vector<std::string> keys;
  for (const AskedQuestion& q :
       templateQuestions([&](Asking asking) { interview(asking, flags, trust); })) {
    if (q.item == 0) keys.push_back(q.key);
  }
  return keys;
}

std::string table() {
  std::vector<std::pair<std::string_view, std::vector<std::string>>> commands;
  for (const Platform* platform : {&kEKSPlatform, &kGKEPlatform, &kBaremetalPlatform}) {
    commands.emplace_back(platform->name, keysOf(platform->interview));
  }
  std::string out;
  for (const Question& row : questions()) {
    std::string askedBy;
    for (const auto& [command, keys] : commands) {
      if (std::find(keys.begin(), keys.end(), row.key) == keys.end()) continue;
      askedBy += askedBy.empty() ? "" : ", ";
      askedBy += command;
    }
    if (askedBy.empty()) continue;
    std::string text = "(" + askedBy + ") " + std::string(row.rule);
    if (row.form) text += "; for example " + answerForm(*row.form).example;
    if (!row.fields.empty()) {
      text += "; each item's fields:";
      for (std::string_view field : row.fields) text += " " + std::string(field);
    }
    if (!row.askedWhen.empty()) text += "; asked when " + std::string(row.askedWhen);
    out += ".TP\n.B " + roff(row.key) + "\n" + roff(text) + ".\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: interview_man_keys TEMPLATE\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  bool filled = false;
  for (std::string line; std::getline(in, line);) {
    if (line == kMarker) {
      std::cout << table();
      filled = true;
    } else {
      std::cout << line << '\n';
    }
  }
  if (!filled) {
    std::cerr << argv[1] << ": no line \"" << kMarker << "\"\n";
    return 1;
  }
  return 0;
}
