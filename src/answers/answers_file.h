// Reading an answers file: a YAML mapping from question keys to answers, read once, before the
// first question. This layer knows YAML and files, not the questions: which keys exist and what
// each may hold is the interviews' business.
#pragma once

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

/// Parses `bytes`, the whole file, into the entries of its top-level mapping. Refuses, with the
/// place and a one-line text: more than 1 MiB; bytes that are not UTF-8 (a leading byte-order
/// mark is skipped; CRLF line ends are accepted); anything but a mapping at the top; anchors,
/// aliases and tags; a key given twice in one mapping; a key that is not a scalar; collections
/// nested deeper than mapping > sequence > mapping > scalar; syntax errors. Never reads past
/// `bytes`; wipes the parser's own copies of the text before it returns.
bool parseAnswers(std::string_view bytes, std::vector<AnswerEntry>* entries,
                  AnswersFileError* error);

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

/// Reads and parses the answers file `name` ("-": standard input, to its end). Returns false with
/// `*error` when it cannot be read or is refused by parseAnswers; `error->text` then does not
/// name the file (the caller prefixes "FILE:LINE:COLUMN: " or "FILE: ").
bool readAnswersFile(const std::string& name, AnswersFile* file, AnswersFileError* error);

/// What a secret's `{file: PATH}` or `{env: NAME}` holds, once read.
enum class SecretShape {
  /// A password: one trailing line feed of a file is removed; nothing else changes.
  kPassword,
  /// A certificate or private key: content holding "-----BEGIN " is PEM and is base64-encoded
  /// whole, byte for byte (as `base64 -w0 FILE` does); other content is taken as the base64
  /// answer with surrounding white space removed.
  kPem,
  /// The storage-account key: as kPassword.
  kText,
};

/// When `node` is a mapping of exactly one entry, `file` or `env`, with a scalar value, reads the
/// secret it names into `*value` (a regular file of at most 1 MiB, relative to
/// `answers.directory` unless absolute; a variable of the environment, whose value is then
/// overwritten with zeros in the process's memory and the variable removed, so a second
/// reference to it finds it not set) and returns true. Returns false with a one-line `*problem`
/// (it names the file or variable, escaped for the terminal) when the node has another shape or
/// the file or variable cannot be read. Never called for a scalar node.
bool readSecretReference(const AnswersFile& answers, const AnswerNode& node, SecretShape shape,
                         std::string* value, std::string* problem);
