#include "pki/pem.h"

#include "pki/base64.h"
#include "posix/wipe.h"

namespace {

constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "-----END ";
constexpr std::string_view kDashes = "-----";

/// Walks the lines of a text, each without its line ending and trailing blanks.
struct LineCursor {
  std::string_view text;
  size_t pos = 0;

  bool next(std::string_view* line) {
    if (pos >= text.size()) return false;
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    *line = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size() && text[pos++] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    size_t kept = line->find_last_not_of(" \t");
    *line = kept == std::string_view::npos ? std::string_view() : line->substr(0, kept + 1);
    return true;
  }
};

/// The label of a boundary line "<prefix><label>-----", or nothing.
std::optional<std::string_view> boundaryLabel(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size() + kDashes.size() || !line.starts_with(prefix) ||
      !line.ends_with(kDashes)) {
    return std::nullopt;
  }
  return line.substr(prefix.size(), line.size() - prefix.size() - kDashes.size());
}

bool isBodyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}

/// Reads the rest of a block whose begin line carried `label`, from the line after it. Gives up
/// at the first line that can be neither header, body nor the matching end line, so that no
/// attempt reads past the next begin line: the search for a block stays linear.
std::optional<std::string> readBlock(LineCursor cursor, std::string_view label) {
  std::string_view line;
  bool inHeaders = true;
  // The body may be a private key's: each buffer it outgrows is wiped, and so is the last.
  std::string body;
  struct Wiped {
    std::string& text;
    ~Wiped() { posix::wipe(text); }
  } wiped{body};
  while (cursor.next(&line)) {
    if (line.empty()) continue;
    if (inHeaders && !line.starts_with("-") && line.find(':') != std::string_view::npos) continue;
    inHeaders = false;
    if (auto end = boundaryLabel(line, kEnd)) {
      if (*end != label) return std::nullopt;
      return decodeBase64(body);
    }
    for (char c : line) {
      if (c == ' ' || c == '\t') continue;
      if (!isBodyChar(c)) return std::nullopt;
      if (body.size() == body.capacity()) {
        std::string larger;
        larger.reserve(2 * body.capacity());
        larger = body;
        posix::wipe(body);
        body = std::move(larger);
      }
      body.push_back(c);
    }
  }
  return std::nullopt;
}

}  // namespace

// A block is a line "-----BEGIN <label>-----", optional header lines ("Name: value"), a base64
// body (blank lines and blanks inside it ignored) and a line "-----END <label>-----" with the
// same label. Lines may end in LF, CRLF or CR, and blanks at their ends are ignored; text before
// the block, and anything after it, is ignored.
std::optional<std::string> firstPEMBlock(std::string_view text) {
  LineCursor cursor{text};
  std::string_view line;
  while (cursor.next(&line)) {
    auto label = boundaryLabel(line, kBegin);
    if (!label) continue;
    if (auto content = readBlock(cursor, *label)) return content;
  }
  return std::nullopt;
}
