// Asking by key: the seam between the interviews and an answers file. An interview asks each
// question through ask(), naming its key and the prompt routine that asks it. Without an
// AnswerBook that is the routine's call and nothing else, so typed and piped runs stay as they
// were; with one, the book answers from the file, records what was given for --save-answers, or
// walks the interview to write its template.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "answers/answers_file.h"
#include "console/console.h"
#include "interview/questions.h"

/// Where an answer sits: a key, or a field of an item of a counted list.
struct AnswerPath {
  /// The question's key (for a list, the list's).
  std::string_view key;
  /// The item of a list, counted from 1; 0 for the key itself (for a list: its count).
  int item = 0;
  /// The item's field; empty for the key itself.
  std::string_view field = {};

  /// "KEY", or "KEY[N].FIELD" for a field of an item.
  std::string name() const;
};

/// One question as a run or a template walk met it.
struct AskedQuestion {
  /// As AnswerPath's, owned.
  std::string key;
  /// As AnswerPath's.
  int item = 0;
  /// As AnswerPath's, owned.
  std::string field;
  /// The prompt as printed, white space around it removed.
  std::string prompt;
  /// The answer as an operator would type it: the default, for a template; none when it is not
  /// to be written (a secret, or a question left unanswered).
  std::optional<std::string> value;
  /// A secret's `{file: ...}`/`{env: ...}` as it is to be written again; empty when it came
  /// otherwise.
  std::string reference;
};

/// What a book is for.
enum class BookMode {
  /// Typed or piped answers, asked as always, recorded for --save-answers.
  kRecord,
  /// Answers from an answers file (--answers).
  kFile,
  /// No answers: the interview is walked to list its questions (--answers-template).
  kTemplate,
};

/// Answers by key, and the record of what was asked.
class AnswerBook {
 public:
  /// A book that records typed or piped answers.
  AnswerBook();
  /// A book that answers from `file`, which must outlive it. `atTerminal`: standard input is a
  /// terminal, where what the file lacks or refuses is asked; otherwise nothing is read from
  /// standard input and every problem is recorded.
  AnswerBook(const AnswersFile& file, bool atTerminal);
  /// A book for one walk of a template, taking the first branch of every choice; `alternate`
  /// takes the others, to reach the questions behind them.
  static AnswerBook forTemplate(bool alternate);

  /// Answers the question at `path`: `run` asks it on a console (sets the caller's result, or
  /// throws InputEnded), and `text` gives the result as an operator would type it. When the
  /// question stays unanswered the caller's result is left as it was.
  void answer(Console& console, const AnswerPath& path, const std::function<void(Console&)>& run,
              const std::function<std::string()>& text);

  /// Every question met, in the order asked.
  const std::vector<AskedQuestion>& asked() const { return asked_; }
  /// Problems of the file, one line each without its line feed, in the order found:
  /// "FILE:LINE: KEY: TEXT" or "FILE: KEY: missing: PROMPT".
  const std::vector<std::string>& problems() const { return problems_; }
  /// "FILE:LINE: KEY: not asked" for each key of the file the run never reached, in file order.
  std::vector<std::string> notAsked() const;

 private:
  /// The file's node at `path`, if any, and the line of its key.
  const AnswerNode* find(const AnswerPath& path, int* line) const;
  /// Why a node's text cannot answer its question; empty when it can.
  struct TextOutcome {
    std::string problem;
    bool ok() const { return problem.empty(); }
  };
  /// Reads into `*text` what a node gives for `question` (for a list's `count`, its length) and
  /// into `*reference` how a secret it names is shown.
  TextOutcome textOf(const Question& question, bool count, const AnswerNode& node,
                     std::string* text, std::string* reference) const;
  /// answer() for a book of a file.
  void answerFromFile(Console& console, const AnswerPath& path, const Question& question,
                      AskedQuestion& record, const std::function<void(Console&)>& run,
                      const std::function<std::string()>& text);
  /// The file's node for a question, with the rule its answer is read by.
  struct FileAnswer {
    const Question& rule;
    bool count;
    const AnswerNode& node;
    int line;
  };
  /// answerFromFile() with the file's node: true once the question is answered, false when the
  /// node's answer is refused with no terminal to ask at (the problem recorded).
  bool answerFromNode(Console& console, const AnswerPath& path, const FileAnswer& given,
                      AskedQuestion& record, const std::function<void(Console&)>& run,
                      const std::function<std::string()>& text);
  /// answerFromFile() without a usable node: asked at a terminal, else the answer Enter gives,
  /// else a problem (unless `refused` recorded one already).
  void answerWithoutNode(Console& console, const AnswerPath& path, const Question& rule,
                         bool refused, AskedQuestion& record,
                         const std::function<void(Console&)>& run,
                         const std::function<std::string()>& text);
  /// answer() for a template's walk.
  void walkTemplate(const AnswerPath& path, AskedQuestion& record,
                    const std::function<void(Console&)>& run,
                    const std::function<std::string()>& text);

  BookMode mode_;
  const AnswersFile* file_ = nullptr;
  bool atTerminal_ = false;
  bool alternate_ = false;
  std::vector<AskedQuestion> asked_;
  std::vector<std::string> problems_;
};

/// The answer as an operator would type it.
std::string answerText(const std::string& answer);
/// "yes" or "no".
std::string answerText(bool answer);
/// In decimal.
std::string answerText(int64_t answer);
/// The items joined by commas.
std::string answerText(const std::vector<std::string>& answer);

/// The console an interview asks on, and the book that answers by key, if any. Made from a
/// console alone it asks as the prompt routines always have.
struct Asking {
  /// Asks on `console` alone.
  Asking(Console& console) : console(console) {}
  /// Asks through `book`.
  Asking(Console& console, AnswerBook& book) : console(console), book(&book) {}

  /// Where the questions are asked.
  Console& console;
  /// What answers by key; null for a run without the answer flags.
  AnswerBook* book = nullptr;
};

/// Asks the question at `path` with `routine(console)`, through `asking.book` if it has
/// one; returns the answer (a default-made one when an answers file leaves it unanswered).
template <typename Routine>
auto ask(Asking asking, const AnswerPath& path, Routine&& routine) {
  using Result = std::invoke_result_t<Routine&, Console&>;
  if (asking.book == nullptr) return routine(asking.console);
  Result result{};
  asking.book->answer(
      asking.console, path, [&](Console& console) { result = routine(console); },
      [&] { return answerText(result); });
  return result;
}

/// Asks the question at `path` with the prompt routine `routine` and its arguments after the
/// console.
template <typename Result, typename... Parameters, typename... Arguments>
Result ask(Asking asking, const AnswerPath& path, Result (*routine)(Console&, Parameters...),
           Arguments&&... arguments) {
  return ask(asking, path, [&](Console& console) { return routine(console, arguments...); });
}

/// The interviews' questions in the order a template lists them, each with its default: the walks
/// of forTemplate merged (the alternate walk's questions placed after those they follow).
/// `interview` runs the interview once with the Asking it is given.
std::vector<AskedQuestion> templateQuestions(const std::function<void(Asking)>& interview);

/// Before the first question: "FILE:LINE: KEY: unknown key", with "; did you mean NAME?" for each
/// key of `known` the command-name suggestion rule offers, for every key of `file` that no
/// question of `known` has, and likewise for the fields of a list's items ("KEY[N].FIELD").
std::vector<std::string> unknownKeys(const AnswersFile& file,
                                     const std::vector<AskedQuestion>& known);

/// Before the first question: the one line refusing the first secret of `file` written as a plain
/// value, when the file is not private; empty otherwise.
std::string exposedSecret(const AnswersFile& file);

/// An answers file in the template's format for `asked`: above each key its prompt, its rule with
/// the example the question gives, and when it is asked; then the key and its value. Secrets
/// without a reference are written empty, with a comment that they will be asked.
std::string answersText(const std::vector<AskedQuestion>& asked);
