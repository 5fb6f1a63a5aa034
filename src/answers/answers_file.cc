#include "answers/answers_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <yaml.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "pki/base64.h"
#include "posix/descriptor.h"
#include "posix/wipe.h"
#include "text/escape.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace {

constexpr size_t kMaxFileSize = size_t{1} << 20;
// What standard input is first read into: its size is not known before its end.
constexpr size_t kPipeChunk = size_t{64} << 10;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Collections inside one another, the top mapping included: a list key holding mappings of
// answers is the deepest shape an answer takes.
constexpr int kMaxDepth = 3;

void wipe(AnswerNode& node);

void wipe(AnswerEntry& entry) {
  posix::wipe(entry.key);
  wipe(entry.value);
}

void wipe(AnswerNode& node) {
  posix::wipe(node.text);
  for (AnswerEntry& entry : node.entries) wipe(entry);
  for (AnswerNode& item : node.items) wipe(item);
  node.entries.clear();
  node.items.clear();
}

// Appends a default element to `elements` and returns it. A short text lives inside its element,
// so when the vector moves to a larger buffer the elements left behind are wiped before that
// buffer is freed.
template <typename T>
T& appendWiping(std::vector<T>* elements) {
  if (elements->size() == elements->capacity()) {
    std::vector<T> larger;
    larger.reserve(std::max<size_t>(4, elements->capacity() * 2));
    for (T& element : *elements) {
      larger.push_back(std::move(element));
      wipe(element);
    }
    elements->swap(larger);
  }
  return elements->emplace_back();
}

// The place of byte `offset` of `text`, counted from 1 as the parser counts marks: a line break
// is "\n", "\r\n" or a lone "\r", and a column is one character.
AnswersFileError errorAtOffset(std::string_view text, size_t offset, std::string message) {
  AnswersFileError error{.line = 1, .column = 1, .text = std::move(message)};
  size_t i = 0;
  while (i < offset && i < text.size()) {
    if (text[i] == '\n' || text[i] == '\r') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++error.line;
      error.column = 1;
      ++i;
      continue;
    }
    i += decodeUTF8(text.substr(i)).width;
    ++error.column;
  }
  return error;
}

AnswersFileError errorAtMark(const yaml_mark_t& mark, std::string text) {
  return {.line = static_cast<int>(mark.line) + 1,
          .column = static_cast<int>(mark.column) + 1,
          .text = std::move(text)};
}

// libyaml's parser over a piece of text, whose own copies of that text (its input buffers, the
// scalars of tokens not yet handed out) are wiped before they are freed.
class EventParser {
 public:
  explicit EventParser(std::string_view text) {
    yaml_parser_initialize(&parser_);
    yaml_parser_set_encoding(&parser_, YAML_UTF8_ENCODING);
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
  }
  ~EventParser() {
    for (yaml_token_t* token = parser_.tokens.head; token != parser_.tokens.tail; ++token) {
      if (token->type == YAML_SCALAR_TOKEN) {
        posix::wipe(token->data.scalar.value, token->data.scalar.length);
      }
    }
    posix::wipe(parser_.buffer.start, parser_.buffer.end - parser_.buffer.start);
    posix::wipe(parser_.raw_buffer.start, parser_.raw_buffer.end - parser_.raw_buffer.start);
    yaml_parser_delete(&parser_);
  }
  EventParser(const EventParser&) = delete;
  EventParser& operator=(const EventParser&) = delete;

  /// The next event into `*event`, or false with the parser's error.
  bool next(yaml_event_t* event) { return yaml_parser_parse(&parser_, event) != 0; }

  /// libyaml's account of why `next` failed; `text` is what it was given.
  AnswersFileError error(std::string_view text) const {
    const char* problem = parser_.problem != nullptr ? parser_.problem : "the parser failed";
    if (parser_.error == YAML_MEMORY_ERROR) return {.text = "out of memory"};
    if (parser_.error == YAML_READER_ERROR) {
      return errorAtOffset(text, parser_.problem_offset, problem);
    }
    std::string message = problem;
    if (parser_.context != nullptr) {
      message += " (";
      message += parser_.context;
      message += " at line " + std::to_string(parser_.context_mark.line + 1) + ")";
    }
    return errorAtMark(parser_.problem_mark, std::move(message));
  }

 private:
  yaml_parser_t parser_;
};

// One event, deleted when it goes; a scalar's text is wiped first.
class Event {
 public:
  Event() { event_.type = YAML_NO_EVENT; }
  ~Event() {
    if (event_.type == YAML_SCALAR_EVENT) {
      posix::wipe(event_.data.scalar.value, event_.data.scalar.length);
    }
    yaml_event_delete(&event_);
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  yaml_event_t* get() { return &event_; }

 private:
  yaml_event_t event_;
};

// A collection being read: the node it fills and, for a mapping, whether a key comes next and
// the keys read so far.
struct Frame {
  AnswerNode* node;
  bool expectKey = true;
  std::set<std::string> keys;
};

// Builds the tree from the events as they come, refusing what an answers file may not hold
// at the event that shows it.
class TreeBuilder {
 public:
  /// Takes one event; false with `*error` when it is refused.
  bool take(yaml_event_t* event, AnswersFileError* error);
  /// True once the stream has ended.
  bool done() const { return done_; }
  /// The top mapping's node.
  AnswerNode& root() { return root_; }

 private:
  // True when the next scalar is a key of the mapping being read.
  bool expectsKey() const {
    return !stack_.empty() && stack_.back().node->kind == AnswerNode::Kind::kMapping &&
           stack_.back().expectKey;
  }
  // A key of the mapping being read, or a value; false with `*error` when it is refused.
  bool takeScalar(const yaml_event_t& event, AnswersFileError* error);
  // The node, of `kind` and placed at `mark`, that a value starting there fills, or nullptr with
  // `*error`.
  AnswerNode* place(const yaml_mark_t& mark, AnswerNode::Kind kind, AnswersFileError* error);

  AnswerNode root_;
  std::vector<Frame> stack_;
  int documents_ = 0;
  bool done_ = false;
};

const char* anchorOrTag(const yaml_event_t& event) {
  switch (event.type) {
    case YAML_ALIAS_EVENT:
      return "anchors and aliases are not accepted";
    case YAML_SCALAR_EVENT:
      if (event.data.scalar.anchor != nullptr) return "anchors and aliases are not accepted";
      if (event.data.scalar.tag != nullptr) return "tags are not accepted";
      return nullptr;
    case YAML_SEQUENCE_START_EVENT:
      if (event.data.sequence_start.anchor != nullptr) {
        return "anchors and aliases are not accepted";
      }
      if (event.data.sequence_start.tag != nullptr) return "tags are not accepted";
      return nullptr;
    case YAML_MAPPING_START_EVENT:
      if (event.data.mapping_start.anchor != nullptr) {
        return "anchors and aliases are not accepted";
      }
      if (event.data.mapping_start.tag != nullptr) return "tags are not accepted";
      return nullptr;
    default:
      return nullptr;
  }
}

AnswerNode* TreeBuilder::place(const yaml_mark_t& mark, AnswerNode::Kind kind,
                               AnswersFileError* error) {
  if (stack_.empty()) {
    if (kind != AnswerNode::Kind::kMapping) {
      *error = errorAtMark(mark, "the file must be a mapping of keys to answers");
      return nullptr;
    }
    root_.kind = kind;
    return &root_;
  }
  if (expectsKey()) {
    *error = errorAtMark(mark, "a key must be text, not a list or a mapping");
    return nullptr;
  }
  if (kind != AnswerNode::Kind::kScalar && stack_.size() >= kMaxDepth) {
    *error =
        errorAtMark(mark, "nested too deeply: the deepest answer is a list of mappings of text");
    return nullptr;
  }
  Frame& frame = stack_.back();
  AnswerNode* node;
  if (frame.node->kind == AnswerNode::Kind::kSequence) {
    node = &appendWiping(&frame.node->items);
  } else {
    node = &frame.node->entries.back().value;
    frame.expectKey = true;
  }
  node->kind = kind;
  node->line = static_cast<int>(mark.line) + 1;
  node->column = static_cast<int>(mark.column) + 1;
  return node;
}

bool TreeBuilder::takeScalar(const yaml_event_t& event, AnswersFileError* error) {
  std::string_view text(reinterpret_cast<const char*>(event.data.scalar.value),
                        event.data.scalar.length);
  if (!expectsKey()) {
    AnswerNode* node = place(event.start_mark, AnswerNode::Kind::kScalar, error);
    if (node == nullptr) return false;
    node->text = text;
    return true;
  }
  Frame& frame = stack_.back();
  if (!frame.keys.emplace(text).second) {
    *error =
        errorAtMark(event.start_mark, "the key '" + escapeForTerminal(text) + "' is given twice");
    return false;
  }
  AnswerEntry& entry = appendWiping(&frame.node->entries);
  entry.key = text;
  entry.line = static_cast<int>(event.start_mark.line) + 1;
  entry.column = static_cast<int>(event.start_mark.column) + 1;
  frame.expectKey = false;
  return true;
}

bool TreeBuilder::take(yaml_event_t* event, AnswersFileError* error) {
  if (const char* refusal = anchorOrTag(*event)) {
    *error = errorAtMark(event->start_mark, refusal);
    return false;
  }
  switch (event->type) {
    case YAML_DOCUMENT_START_EVENT:
      if (++documents_ > 1) {
        *error = errorAtMark(event->start_mark, "the file holds more than one document");
        return false;
      }
      return true;
    case YAML_STREAM_END_EVENT:
      if (documents_ == 0) {
        *error = {.line = 1,
                  .column = 1,
                  .text = "the file is empty: it must be a mapping of keys to answers"};
        return false;
      }
      done_ = true;
      return true;
    case YAML_SCALAR_EVENT:
      return takeScalar(*event, error);
    case YAML_SEQUENCE_START_EVENT:
    case YAML_MAPPING_START_EVENT: {
      AnswerNode* node =
          place(event->start_mark,
                event->type == YAML_MAPPING_START_EVENT ? AnswerNode::Kind::kMapping
                                                        : AnswerNode::Kind::kSequence,
                error);
      if (node == nullptr) return false;
      stack_.push_back(Frame{.node = node});
      return true;
    }
    case YAML_SEQUENCE_END_EVENT:
    case YAML_MAPPING_END_EVENT:
      stack_.pop_back();
      return true;
    default:
      return true;
  }
}

// The first byte of `text` that is not UTF-8, or npos.
size_t firstInvalidUTF8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    DecodedChar decoded = decodeUTF8(text.substr(i));
    if (!decoded.valid) return i;
    i += decoded.width;
  }
  return std::string_view::npos;
}

// "cannot be read" with the system's reason, after `subject` (which ends with a space, or is
// empty when the caller names the file).
std::string cannotBeRead(const std::string& subject, int error) {
  return subject + "cannot be read: " + strerror(error);
}

// Opens `path` for reading if it is a regular file, without waiting on a FIFO's writer or
// taking a terminal as the controlling one. `*problem` says why not, after `subject`.
posix::Descriptor openRegularFile(const std::string& path, struct stat* status,
                                  const std::string& subject, std::string* problem) {
  posix::Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    *problem = cannotBeRead(subject, errno);
    return fd;
  }
  if (fstat(fd.get(), status) != 0) {
    *problem = cannotBeRead(subject, errno);
    fd.reset(-1);
  } else if (S_ISDIR(status->st_mode)) {
    *problem = subject + "is a directory";
    fd.reset(-1);
  } else if (!S_ISREG(status->st_mode)) {
    *problem = subject + "is not a regular file";
    fd.reset(-1);
  } else {
    int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
      *problem = cannotBeRead(subject, errno);
      fd.reset(-1);
    }
  }
  return fd;
}

// Reads `fd` to its end, or to one byte past the largest file taken, which is enough to refuse
// it. The buffer starts one byte larger than the `expected` size, so that a file read whole is
// read once; when it must grow, the smaller copy is wiped before it is freed.
bool readToEnd(int fd, size_t expected, std::string* bytes, int* error) {
  std::string buffer(std::min(expected, kMaxFileSize) + 1, '\0');
  size_t total = 0;
  for (;;) {
    if (total == buffer.size()) {
      if (total > kMaxFileSize) break;
      std::string larger(std::min(total * 2, kMaxFileSize + 1), '\0');
      memcpy(larger.data(), buffer.data(), total);
      posix::wipe(buffer);
      buffer.swap(larger);
    }
    ssize_t got = read(fd, buffer.data() + total, buffer.size() - total);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      posix::wipe(buffer);
      return false;
    }
    total += static_cast<size_t>(got);
  }
  buffer.resize(total);
  bytes->swap(buffer);
  return true;
}

// Reads the regular file `path` whole, at most 1 MiB, into `*bytes`; the outcome says why not,
// naming the file as `subject`.
SecretOutcome readRegularFile(const std::string& path, const std::string& subject,
                              std::string* bytes) {
  struct stat status;
  SecretOutcome outcome;
  posix::Descriptor fd = openRegularFile(path, &status, subject, &outcome.problem);
  if (fd.get() < 0) return outcome;
  int error = 0;
  if (!readToEnd(fd.get(), status.st_size, bytes, &error)) return {cannotBeRead(subject, error)};
  if (bytes->size() > kMaxFileSize) {
    posix::wipe(*bytes);
    return {subject + "is larger than 1 MiB"};
  }
  return {};
}

// The tags of the entries of a POSIX access ACL (as the kernel stores it in the extended
// attribute: a 4-byte version, then 8-byte entries of tag, permissions and id, little-endian)
// that only the owner, the owning group and the others have.
constexpr uint16_t kACLUserObj = 0x01;
constexpr uint16_t kACLGroupObj = 0x04;
constexpr uint16_t kACLOther = 0x20;

// True when the file has no ACL entry beyond the three that its mode bits show. An ACL that
// cannot be read counts as one that gives someone else access.
bool hasOnlyBaseACL(int fd) {
  unsigned char acl[4 + 8 * 8];
  ssize_t size = fgetxattr(fd, "system.posix_acl_access", acl, sizeof acl);
  if (size < 0) return errno == ENODATA || errno == ENOTSUP;
  if (size < 4 || (size - 4) % 8 != 0) return false;
  for (ssize_t entry = 4; entry < size; entry += 8) {
    uint16_t tag = static_cast<uint16_t>(acl[entry] | acl[entry + 1] << 8);
    if (tag != kACLUserObj && tag != kACLGroupObj && tag != kACLOther) return false;
  }
  return true;
}

bool isPrivateFile(int fd, const struct stat& status) {
  if ((status.st_mode & (S_IRGRP | S_IROTH)) != 0) return false;
  if (status.st_uid != geteuid() && status.st_uid != 0) return false;
  return hasOnlyBaseACL(fd);
}

std::string workingDirectory() {
  std::string directory(4096, '\0');
  while (getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE) return {};
    directory.resize(directory.size() * 2);
  }
  directory.resize(strlen(directory.c_str()));
  return directory;
}

// The directory of `path` as given, absolute against the working directory.
std::string directoryOf(const std::string& path, const std::string& working) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return working;
  std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  if (directory[0] == '/') return directory;
  return working + "/" + directory;
}

// The answer a secret's content gives, in the shape the question takes.
void shapeSecret(std::string_view content, SecretShape shape, bool fromFile, std::string* value) {
  if (shape == SecretShape::kPEM) {
    if (content.find("-----BEGIN ") != std::string_view::npos) {
      *value = encodeBase64(content);
    } else {
      value->assign(trimWhiteSpace(content));
    }
    return;
  }
  if (fromFile && !content.empty() && content.back() == '\n') content.remove_suffix(1);
  value->assign(content);
}

SecretOutcome readSecretFile(const AnswersFile& answers, const std::string& path, SecretShape shape,
                             std::string* value) {
  if (path.empty()) return {"the file name is empty"};
  if (path.find('\0') != std::string::npos) return {"the file name holds a NUL character"};
  std::string full = path[0] == '/' ? path : answers.directory + "/" + path;
  std::string content;
  SecretOutcome read = readRegularFile(full, "the file " + escapeForTerminal(path) + " ", &content);
  if (!read.ok()) return read;
  shapeSecret(content, shape, true, value);
  posix::wipe(content);
  return {};
}

SecretOutcome readSecretVariable(const std::string& name, SecretShape shape, std::string* value) {
  if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string::npos) {
    return {"'" + escapeForTerminal(name) + "' is not the name of an environment variable"};
  }
  char* content = getenv(name.c_str());
  if (content == nullptr) {
    return {"the environment variable " + escapeForTerminal(name) + " is not set"};
  }
  shapeSecret(content, shape, false, value);
  // The value stays in the process's environment block (and /proc/PID/environ shows it) until
  // it is overwritten; the name goes too, so that nothing later takes the zeros for a value.
  posix::wipe(content, strlen(content));
  unsetenv(name.c_str());
  return {};
}

}  // namespace

// Refused: more than 1 MiB; bytes that are not UTF-8 (a leading byte-order mark is skipped, CRLF
// line ends are accepted); anything but a mapping at the top; anchors, aliases and tags; a key
// given twice in one mapping; a key that is not a scalar; collections nested deeper than
// mapping > sequence > mapping > scalar; syntax errors.
AnswersOutcome parseAnswers(std::string_view bytes, std::vector<AnswerEntry>* entries) {
  if (bytes.size() > kMaxFileSize) {
    return {AnswersFileError{.text = "the file is larger than 1 MiB"}};
  }
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  if (size_t invalid = firstInvalidUTF8(bytes); invalid != std::string_view::npos) {
    return {errorAtOffset(bytes, invalid, "the file is not UTF-8")};
  }
  EventParser parser(bytes);
  TreeBuilder builder;
  while (!builder.done()) {
    Event event;
    AnswersFileError error;
    if (!parser.next(event.get())) {
      error = parser.error(bytes);
    } else if (builder.take(event.get(), &error)) {
      continue;
    }
    wipe(builder.root());
    return {std::move(error)};
  }
  *entries = std::move(builder.root().entries);
  return {};
}

AnswersFile::~AnswersFile() {
  for (AnswerEntry& entry : entries) wipe(entry);
}

AnswersOutcome readAnswersFile(const std::string& name, AnswersFile* file) {
  std::string working = workingDirectory();
  if (working.empty()) {
    return {AnswersFileError{.text = cannotBeRead("the working directory ", errno)}};
  }
  std::string bytes;
  file->name = name;
  if (name == "-") {
    int readError = 0;
    if (!readToEnd(STDIN_FILENO, kPipeChunk, &bytes, &readError)) {
      return {AnswersFileError{.text = cannotBeRead("", readError)}};
    }
    file->directory = working;
    file->isPrivate = true;
  } else {
    struct stat status;
    std::string problem;
    posix::Descriptor fd = openRegularFile(name, &status, "", &problem);
    if (fd.get() < 0) {
      return {AnswersFileError{.text = std::move(problem)}};
    }
    int readError = 0;
    if (!readToEnd(fd.get(), status.st_size, &bytes, &readError)) {
      return {AnswersFileError{.text = cannotBeRead("", readError)}};
    }
    file->directory = directoryOf(name, working);
    file->isPrivate = isPrivateFile(fd.get(), status);
  }
  AnswersOutcome parsed = parseAnswers(bytes, &file->entries);
  posix::wipe(bytes);
  return parsed;
}

SecretOutcome readSecretReference(const AnswersFile& answers, const AnswerNode& node,
                                  SecretShape shape, std::string* value) {
  if (node.kind != AnswerNode::Kind::kMapping || node.entries.size() != 1 ||
      node.entries[0].value.kind != AnswerNode::Kind::kScalar ||
      (node.entries[0].key != "file" && node.entries[0].key != "env")) {
    return {"a secret is text, {file: PATH} or {env: NAME}"};
  }
  const AnswerEntry& reference = node.entries[0];
  if (reference.key == "file") return readSecretFile(answers, reference.value.text, shape, value);
  return readSecretVariable(reference.value.text, shape, value);
}
