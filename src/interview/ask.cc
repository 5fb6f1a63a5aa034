#include "interview/ask.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "cli/edit_distance.h"
#include "document/yaml_scalar.h"
#include "posix/wipe.h"
#include "prompts/answer_forms.h"
#include "text/escape.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace {

// What an answer from the file shows in place of a secret, the certificate or the key.
constexpr std::string_view kFromFile = "(from the answers file)";

// A write of a capture console: to standard output or to standard error.
struct Event {
  bool error;
  std::string bytes;
};

// A prompt routine run on a console of its own, its answer given as if typed and everything it
// writes kept, so that the routine's own rule judges an answer from the file and its own texts
// are the ones shown or listed. The routine's first read is its answer's; a second read means the
// answer was refused and the routine asks again, which ends the run (InputEnded).
class Capture : private ByteSource {
 public:
  Capture(std::string input, bool colour, bool stopAtFirstRead = false)
      : input_(std::move(input)),
        stopAtFirstRead_(stopAtFirstRead),
        out_(events_, false),
        err_(events_, true),
        console_(*this, out_, err_, nullptr, colour) {}
  ~Capture() override { posix::wipe(input_); }

  // Runs `run`; true when it accepted the answer.
  bool accepted(const std::function<void(Console&)>& run) {
    try {
      run(console_);
      return true;
    } catch (const InputEnded&) {
      return false;
    }
  }

  // What the routine wrote before reading its answer.
  std::vector<Event> lead() const { return {events_.begin(), events_.begin() + leadEnd()}; }
  // What it wrote after reading it, less the question asked again after a refusal.
  std::vector<Event> after() const {
    std::vector<Event> rest(events_.begin() + leadEnd(), events_.end());
    std::vector<Event> asked = lead();
    if (reads_ > 1 && rest.size() >= asked.size() &&
        std::equal(asked.begin(), asked.end(), rest.end() - asked.size(),
                   [](const Event& a, const Event& b) {
                     return a.error == b.error && a.bytes == b.bytes;
                   })) {
      rest.resize(rest.size() - asked.size());
    }
    return rest;
  }
  // The prompt: the line standard output had open when the answer was read, trimmed.
  std::string prompt() const {
    std::string open;
    for (const Event& event : lead()) {
      if (event.error) continue;
      size_t lineFeed = event.bytes.rfind('\n');
      if (lineFeed == std::string::npos) {
        open += event.bytes;
      } else {
        open = event.bytes.substr(lineFeed + 1);
      }
    }
    return std::string(trimWhiteSpace(open));
  }
  // The refusal's first line on standard output: its red line, or its plain one.
  std::string refusal() const {
    std::string out;
    for (const Event& event : after()) {
      if (!event.error) out += event.bytes;
    }
    size_t start = out.find_first_not_of('\n');
    if (start == std::string::npos) return "";
    return out.substr(start, out.find('\n', start) - start);
  }

 private:
  class Sink : public ByteSink {
   public:
    Sink(std::vector<Event>& events, bool error) : events_(events), error_(error) {}
    void write(std::string_view bytes) override { events_.push_back({error_, std::string(bytes)}); }

   private:
    std::vector<Event>& events_;
    bool error_;
  };

  size_t read(char* buffer, size_t size) override {
    if (reads_ == 0) leadEvents_ = events_.size();
    if (pos_ == input_.size() || stopAtFirstRead_) {
      ++reads_;
      throw InputEnded{};
    }
    if (pos_ == 0) ++reads_;
    size_t n = std::min(size, input_.size() - pos_);
    std::memcpy(buffer, input_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  size_t leadEnd() const { return reads_ == 0 ? events_.size() : leadEvents_; }

  std::string input_;
  bool stopAtFirstRead_;
  size_t pos_ = 0;
  int reads_ = 0;
  size_t leadEvents_ = 0;
  std::vector<Event> events_;
  Sink out_;
  Sink err_;
  Console console_;
};

void replay(Console& console, const std::vector<Event>& events) {
  for (const Event& event : events) {
    if (event.error) {
      console.printError(event.bytes);
    } else {
      console.print(event.bytes);
    }
  }
}

bool hasWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    DecodedChar c = decodeUTF8(text);
    if (c.valid && isWhiteSpace(c.code)) return true;
    text.remove_prefix(std::max<size_t>(c.width, 1));
  }
  return false;
}

// A secret's reference as it is to be written again: a relative file made absolute, since the
// saved file may live elsewhere than the file it came from.
std::string referenceText(const AnswersFile& file, const AnswerNode& node) {
  const AnswerEntry& entry = node.entries.front();
  std::string target = entry.value.text;
  if (entry.key == "file" && !target.starts_with('/')) {
    target = (std::filesystem::path(file.directory) / target).lexically_normal().string();
  }
  std::string text = "{" + entry.key + ": ";
  appendScalar(text, target);
  return text + "}";
}

}  // namespace

std::string AnswerPath::name() const {
  std::string text(key);
  if (item > 0) text += "[" + std::to_string(item) + "]." + std::string(field);
  return text;
}

std::string answerText(const std::string& answer) { return answer; }
std::string answerText(bool answer) { return answer ? "yes" : "no"; }
std::string answerText(int64_t answer) { return std::to_string(answer); }
std::string answerText(const std::vector<std::string>& answer) {
  std::string text;
  for (const std::string& item : answer) {
    if (!text.empty()) text += ',';
    text += item;
  }
  return text;
}

AnswerBook::AnswerBook() : mode_(BookMode::kRecord) {}

AnswerBook::AnswerBook(const AnswersFile& file, bool atTerminal)
    : mode_(BookMode::kFile), file_(&file), atTerminal_(atTerminal) {}

AnswerBook AnswerBook::forTemplate(bool alternate) {
  AnswerBook book;
  book.mode_ = BookMode::kTemplate;
  book.alternate_ = alternate;
  return book;
}

void AnswerBook::answer(Console& console, const AnswerPath& path,
                        const std::function<void(Console&)>& run,
                        const std::function<std::string()>& text) {
  const Question& row = question(path.key);
  AskedQuestion& record = asked_.emplace_back();
  record.key = path.key;
  record.item = path.item;
  record.field = path.field;
  switch (mode_) {
    case BookMode::kRecord: {
      run(console);
      if (row.secrecy == Secrecy::kNone) record.value = text();
      Capture asking("", false, true);
      asking.accepted(run);
      record.prompt = asking.prompt();
      return;
    }
    case BookMode::kTemplate:
      walkTemplate(path, record, run, text);
      return;
    case BookMode::kFile:
      answerFromFile(console, path, row, record, run, text);
      return;
  }
}

void AnswerBook::walkTemplate(const AnswerPath& path, AskedQuestion& record,
                              const std::function<void(Console&)>& run,
                              const std::function<std::string()>& text) {
  {
    Capture asking("", false, true);
    asking.accepted(run);
    record.prompt = asking.prompt();
  }
  const Question& row = question(path.key);
  if (Capture enter("\n", false); row.secrecy == Secrecy::kNone && enter.accepted(run)) {
    record.value = text();
  }
  // The answers that lead on to every question the interview can ask.
  std::string choice;
  if (row.shape == AnswerShape::kYesNo) {
    const bool no = alternate_ && (path.key == keys::kAWSACM ||
                                   path.key == keys::kGenerateSelfSignedCertificates);
    choice = no ? "no" : "yes";
  } else if (row.shape == AnswerShape::kList && path.item == 0) {
    choice = "1";
  } else if (path.key == keys::kRegistryType) {
    choice = alternate_ ? "jfrog" : "ecr";
  } else {
    return;
  }
  Capture walking(choice + "\n", false);
  walking.accepted(run);
}

const AnswerNode* AnswerBook::find(const AnswerPath& path, int* line) const {
  for (const AnswerEntry& entry : file_->entries) {
    if (entry.key != path.key) continue;
    *line = entry.line;
    if (path.item == 0) return &entry.value;
    if (entry.value.kind != AnswerNode::Kind::kSequence ||
        static_cast<size_t>(path.item) > entry.value.items.size()) {
      return nullptr;
    }
    const AnswerNode& item = entry.value.items[path.item - 1];
    if (item.kind != AnswerNode::Kind::kMapping) return nullptr;
    for (const AnswerEntry& field : item.entries) {
      if (field.key != path.field) continue;
      *line = field.line;
      return &field.value;
    }
    return nullptr;
  }
  return nullptr;
}

AnswerBook::TextOutcome AnswerBook::textOf(const Question& row, bool count, const AnswerNode& node,
                                           std::string* text, std::string* reference) const {
  if (count) {
    bool items = node.kind == AnswerNode::Kind::kSequence;
    for (const AnswerNode& item : node.items) {
      items = items && item.kind == AnswerNode::Kind::kMapping;
    }
    if (!items) {
      return {"a list expected: one mapping per item"};
    }
    *text = std::to_string(node.items.size());
    return {};
  }
  if (node.kind == AnswerNode::Kind::kScalar) {
    *text = node.text;
  } else if (node.kind == AnswerNode::Kind::kMapping && row.secrecy != Secrecy::kNone) {
    SecretOutcome read = readSecretReference(*file_, node, row.secretShape, text);
    if (!read.ok()) return {std::move(read.problem)};
    *reference = referenceText(*file_, node);
  } else {
    return {node.kind == AnswerNode::Kind::kMapping ? "text expected, not a mapping"
                                                    : "text expected, not a list"};
  }
  if (row.shape == AnswerShape::kLine) {
    if (text->find('\n') != std::string::npos) {
      return {"one line expected"};
    }
  } else if (hasWhiteSpace(*text)) {
    return {"one word expected, without white space"};
  }
  return {};
}

void AnswerBook::answerFromFile(Console& console, const AnswerPath& path, const Question& row,
                                AskedQuestion& record, const std::function<void(Console&)>& run,
                                const std::function<std::string()>& text) {
  // Items of a list are one word each, whatever the list's row says of the list as a whole.
  const bool inList = row.shape == AnswerShape::kList;
  const bool count = inList && path.item == 0;
  Question asWord = {.key = row.key};
  const Question& rule = inList ? asWord : row;
  int line = 0;
  const AnswerNode* node = find(path, &line);
  if (node != nullptr &&
      answerFromNode(console, path, {rule, count, *node, line}, record, run, text)) {
    return;
  }
  answerWithoutNode(console, path, rule, node != nullptr, record, run, text);
}

bool AnswerBook::answerFromNode(Console& console, const AnswerPath& path, const FileAnswer& given,
                                AskedQuestion& record, const std::function<void(Console&)>& run,
                                const std::function<std::string()>& text) {
  const Question& rule = given.rule;
  const bool shown = rule.secrecy == Secrecy::kNone;
  std::string value, reference;
  TextOutcome read = textOf(rule, given.count, given.node, &value, &reference);
  const bool usable = read.ok();
  std::string problem = std::move(read.problem);
  Capture capture(usable ? value + "\n" : "", atTerminal_ && console.colour(), !usable);
  if (usable && capture.accepted(run)) {
    replay(console, capture.lead());
    // A password's routine ends the line itself: Enter is not echoed there.
    std::string echo = shown ? escapeForTerminal(value) : std::string(kFromFile);
    if (rule.secretShape != SecretShape::kPassword || shown) echo += '\n';
    console.print(echo);
    replay(console, capture.after());
    record.prompt = capture.prompt();
    if (shown) record.value = given.count ? value : text();
    record.reference = reference;
    posix::wipe(value);
    return true;
  }
  posix::wipe(value);
  if (usable) problem = capture.refusal();
  if (!atTerminal_) {
    problems_.push_back(escapeForTerminal(file_->name) + ":" + std::to_string(given.line) + ": " +
                        path.name() + ": " + problem);
    return false;
  }
  // Refused at a terminal: shown as if typed, the refusal as the routine printed it (or the
  // file's own problem), and the question asked again.
  replay(console, capture.lead());
  console.print((usable && shown ? escapeForTerminal(given.node.text) : std::string(kFromFile)) +
                "\n");
  if (usable) {
    replay(console, capture.after());
  } else {
    console.redLine(problem);
  }
  run(console);
  record.prompt = capture.prompt();
  if (shown) record.value = text();
  return true;
}

void AnswerBook::answerWithoutNode(Console& console, const AnswerPath& path, const Question& rule,
                                   bool refused, AskedQuestion& record,
                                   const std::function<void(Console&)>& run,
                                   const std::function<std::string()>& text) {
  const bool shown = rule.secrecy == Secrecy::kNone;
  if (atTerminal_) {
    run(console);
    if (shown) record.value = text();
    Capture asking("", false, true);
    asking.accepted(run);
    record.prompt = asking.prompt();
    return;
  }
  // Not found, or refused, without a terminal: the answer Enter gives, where there is one.
  Capture enter("\n", false);
  record.prompt = [&] {
    Capture asking("", false, true);
    asking.accepted(run);
    return asking.prompt();
  }();
  if (enter.accepted(run)) {
    replay(console, enter.lead());
    console.print("\n");
    replay(console, enter.after());
    if (shown) record.value = text();
    return;
  }
  if (!refused)
    problems_.push_back(escapeForTerminal(file_->name) + ": " + path.name() +
                        ": missing: " + record.prompt);
}

std::vector<std::string> AnswerBook::notAsked() const {
  std::vector<std::string> lines;
  if (file_ == nullptr) return lines;
  for (const AnswerEntry& entry : file_->entries) {
    bool asked = std::any_of(asked_.begin(), asked_.end(),
                             [&](const AskedQuestion& q) { return q.key == entry.key; });
    if (!asked) {
      lines.push_back(escapeForTerminal(file_->name) + ":" + std::to_string(entry.line) + ": " +
                      entry.key + ": not asked");
    }
  }
  return lines;
}

std::vector<AskedQuestion> templateQuestions(const std::function<void(Asking)>& interview) {
  std::vector<AskedQuestion> merged;
  auto same = [](const AskedQuestion& a, const AskedQuestion& b) {
    return a.key == b.key && a.item == b.item && a.field == b.field;
  };
  for (bool alternate : {false, true}) {
    AnswerBook book = AnswerBook::forTemplate(alternate);
    // The walk never reads or writes anything but its capture consoles.
    struct Nothing : ByteSource, ByteSink {
      size_t read(char*, size_t) override { throw InputEnded{}; }
      void write(std::string_view) override {}
    } nothing;
    Console console(nothing, nothing, nothing, nullptr, false);
    interview(Asking(console, book));
    // A question only this walk met goes before the next question both walks met.
    std::vector<AskedQuestion> pending;
    for (const AskedQuestion& question : book.asked()) {
      auto known = std::find_if(merged.begin(), merged.end(),
                                [&](const AskedQuestion& q) { return same(q, question); });
      if (known == merged.end()) {
        pending.push_back(question);
      } else {
        merged.insert(known, pending.begin(), pending.end());
        pending.clear();
      }
    }
    merged.insert(merged.end(), pending.begin(), pending.end());
  }
  return merged;
}

namespace {

// The unknown-key line for `name` at `line`, with a suggestion for each name of `known` the rule
// offers.
std::string unknownKey(const AnswersFile& file, int line, const std::string& name,
                       std::string_view word, const std::vector<std::string>& known) {
  std::string text =
      file.name + ":" + std::to_string(line) + ": " + escapeForTerminal(name) + ": unknown key";
  for (const std::string& candidate : known) {
    if (cli::suggestable(candidate, word)) text += "; did you mean " + candidate + "?";
  }
  return text;
}

}  // namespace

std::vector<std::string> unknownKeys(const AnswersFile& file,
                                     const std::vector<AskedQuestion>& known) {
  std::vector<std::string> keys;
  for (const AskedQuestion& question : known) {
    if (question.item == 0) keys.push_back(question.key);
  }
  std::vector<std::string> lines;
  for (const AnswerEntry& entry : file.entries) {
    if (std::find(keys.begin(), keys.end(), entry.key) == keys.end()) {
      lines.push_back(unknownKey(file, entry.line, entry.key, entry.key, keys));
      continue;
    }
    const Question& row = question(entry.key);
    if (row.shape != AnswerShape::kList) continue;
    std::vector<std::string> fields(row.fields.begin(), row.fields.end());
    for (size_t i = 0; i < entry.value.items.size(); ++i) {
      for (const AnswerEntry& field : entry.value.items[i].entries) {
        if (std::find(fields.begin(), fields.end(), field.key) != fields.end()) continue;
        lines.push_back(unknownKey(file, field.line,
                                   entry.key + "[" + std::to_string(i + 1) + "]." + field.key,
                                   field.key, fields));
      }
    }
  }
  return lines;
}

std::string exposedSecret(const AnswersFile& file) {
  if (file.isPrivate) return "";
  for (const AnswerEntry& entry : file.entries) {
    const Question* row = findQuestion(entry.key);
    if (row == nullptr || row->secrecy != Secrecy::kSecret) continue;
    if (entry.value.kind != AnswerNode::Kind::kScalar || entry.value.text.empty()) continue;
    return escapeForTerminal(file.name) + ":" + std::to_string(entry.line) + ": " + entry.key +
           ": a secret written as a plain value in a file other users can read; make the file "
           "private (chmod 600) or give it as {env: NAME} or {file: PATH}";
  }
  return "";
}

namespace {

void appendComment(std::string& out, std::string_view text) {
  out += "# ";
  out += text;
  out += '\n';
}

void appendValue(std::string& out, const Question& row, const AskedQuestion& asked) {
  if (!asked.reference.empty()) {
    out += ' ' + asked.reference;
  } else if (asked.value && !asked.value->empty()) {
    out += ' ';
    if (row.shape == AnswerShape::kYesNo) {
      out += *asked.value;
    } else {
      appendScalar(out, *asked.value);
    }
  }
  out += '\n';
}

}  // namespace

std::string answersText(const std::vector<AskedQuestion>& asked) {
  std::string out;
  for (size_t i = 0; i < asked.size(); ++i) {
    const AskedQuestion& first = asked[i];
    if (first.item != 0) continue;
    const Question& row = question(first.key);
    if (!out.empty()) out += '\n';
    appendComment(out, first.prompt);
    std::string rule(row.rule);
    if (row.form) rule += "; for example " + answerForm(*row.form).example;
    appendComment(out, rule);
    // The items of a list, by item, each field in the order asked.
    std::vector<std::vector<const AskedQuestion*>> items;
    if (row.shape == AnswerShape::kList) {
      for (size_t j = i + 1; j < asked.size() && asked[j].key == first.key; ++j) {
        const AskedQuestion& field = asked[j];
        if (static_cast<size_t>(field.item) > items.size()) items.resize(field.item);
        items[field.item - 1].push_back(&field);
        if (field.item == 1) appendComment(out, "  " + field.field + ": " + field.prompt);
      }
    }
    if (!row.askedWhen.empty()) appendComment(out, "asked when " + std::string(row.askedWhen));
    if (row.secrecy != Secrecy::kNone && first.reference.empty()) {
      appendComment(out,
                    "left empty, it is asked at a terminal; or give {env: NAME} or {file: PATH}");
    }
    out += first.key + ':';
    if (row.shape != AnswerShape::kList) {
      appendValue(out, row, first);
      continue;
    }
    out += items.empty() ? " []\n" : "\n";
    for (const auto& item : items) {
      bool leading = true;
      for (const AskedQuestion* field : item) {
        out += leading ? "  - " : "    ";
        leading = false;
        out += field->field + ':';
        appendValue(out, row, *field);
      }
    }
  }
  return out;
}
