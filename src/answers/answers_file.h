// Reading an answers file: a YAML mapping from question keys to answers, read once, before the
// first question. This layer knows YAML and files, not the questions: which keys exist and what
// each may hold is the interviews' business.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AnswerEntry;

/// A value of the file: a scalar's text, a mapping or a sequence.
struct AnswerNode {
  enum class Kind { kScalar, kMapping, kSequence };
  Kind kind = Kind::kScalar;
  /// kScalar: the text an operator would have typed. A plain scalar as written (`yes`, `0123`,
  /// `null`, `~` stay those characters), a quoted or block scalar its content; `key:` with
  /// nothing after it is the empty text.
  std::string text;
  /// kMapping: its entries in file order (no key twice: the reader refuses that).
  std::vector<AnswerEntry> entries;
  /// kSequence: its items in file order.
  std::vector<AnswerNode> items;
  /// Where the value starts, counted from 1.
  int line = 0;
  int column = 0;
};

/// One key of a mapping and its value.
struct AnswerEntry {
  std::string key;
  /// Line and column of the key, counted from 1.
  int line = 0;
  int column = 0;
  AnswerNode value;
};

/// A problem of the file as a whole (its size, encoding, syntax, shape), with the place it was
/// found; line and column are 0 when the problem has no place (the file cannot be read).
struct AnswersFileError {
  int line = 0;
  int column = 0;
  std::string text;
};

/// What reading or parsing an answers file came to: ok(), or the problem that refused it.
struct AnswersOutcome {
  /// Set when the file is refused.
  std::optional<AnswersFileError> error;
  /// True when nothing refused the file.
  bool ok() const { return !error; }
};

/// Parses `bytes`, the whole file, into the entries of its top-level mapping; refuses, with the
/// place and a one-line text, what is not a plain YAML mapping of answers of at most 1 MiB.
/// Wipes the parser's own copies of the text.
AnswersOutcome parseAnswers(std::string_view bytes, std::vector<AnswerEntry>* entries);

/// An answers file read from disk (or standard input for "-").
struct AnswersFile {
  /// The name as given on the command line ("-" for standard input): the FILE of every message.
  std::string name;
  /// The directory `{file: PATH}` values are relative to: the file's own directory, or the
  /// working directory for "-".
  std::string directory;
  /// True when nobody but its owner can read the file (no group or other read bit, no ACL
  /// entry beyond the owner's, group's and other's) and its owner is the running user or root.
  /// Always true for "-" (a pipe or a redirect).
  bool isPrivate = false;
  /// The top-level mapping.
  std::vector<AnswerEntry> entries;

  /// Wipes every key and scalar of the tree: a private file may hold secrets in plain text.
  ~AnswersFile();
};

/// Reads and parses the answers file `name` ("-": standard input, to its end) into `*file`. A
/// refusal's text does not name the file: the caller prefixes "FILE:LINE:COLUMN: " or "FILE: ".
AnswersOutcome readAnswersFile(const std::string& name, AnswersFile* file);

/// What a secret's `{file: PATH}` or `{env: NAME}` holds, once read.
enum class SecretShape {
  /// A password: one trailing line feed of a file is removed; nothing else changes.
  kPassword,
  /// A certificate or private key: content holding "-----BEGIN " is PEM and is base64-encoded
  /// whole, byte for byte (as `base64 -w0 FILE` does); other content is taken as the base64
  /// answer with surrounding white space removed.
  kPEM,
  /// The storage-account key: as kPassword.
  kText,
};

/// What reading a secret's reference came to: ok(), or a one-line problem.
struct SecretOutcome {
  /// Names the file or variable, escaped for the terminal; empty when the secret was read.
  std::string problem;
  /// True when the secret was read.
  bool ok() const { return problem.empty(); }
};

/// Reads into `*value` the secret that `node`, a mapping `{file: PATH}` or `{env: NAME}`, names: a
/// regular file of at most 1 MiB relative to `answers.directory`, or a variable, which is then
/// wiped and removed from the environment. Never called for a scalar node.
SecretOutcome readSecretReference(const AnswersFile& answers, const AnswerNode& node,
                                  SecretShape shape, std::string* value);
