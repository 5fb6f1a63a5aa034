// The console's input buffer: one-word, one-line and password reads, in an order the input
// chooses, over arbitrary bytes (invalid UTF-8, NUL, lone carriage returns). Every read must make
// progress and return what its contract promises, and the answers must not depend on how the
// bytes were cut into reads: a pipe delivers whole blocks, or less. (At a terminal the line
// editor reads the keys; line_editor_test.cc covers it.)
//
// Input: one byte for the size of the small reads, eight bytes choosing the reads, then the bytes
// on standard input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/testing/memory_streams.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace {

std::string encodeUTF8(char32_t code) {
  std::string out;
  appendUTF8(&out, code);
  return out;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// The decoder on every suffix: a valid character is exactly the bytes it was decoded from, an
// invalid byte is U+FFFD of width 1.
void checkDecoder(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string_view rest = bytes.substr(i);
    DecodedChar c = decodeUTF8(rest);
    check(c.width >= 1 && c.width <= 4 && c.width <= rest.size());
    check(c.code <= 0x10FFFF && (c.code < 0xD800 || c.code > 0xDFFF));
    if (c.truncated) check(c.code == 0xFFFD && c.width == 1);
    if (c.width > 1 || c.code < 0x80) check(encodeUTF8(c.code) == rest.substr(0, c.width));
    if (c.width == 1 && c.code >= 0x80) check(c.code == 0xFFFD);
  }
}

bool validUTF8(std::string_view text) {
  while (!text.empty()) {
    DecodedChar c = decodeUTF8(text);
    if (c.code == 0xFFFD && c.width == 1) return false;
    text.remove_prefix(c.width);
  }
  return true;
}

bool holdsWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    DecodedChar c = decodeUTF8(text);
    if (isWhiteSpace(c.code)) return true;
    text.remove_prefix(c.width);
  }
  return false;
}

// Runs the reads chosen by `ops` until the input is used up; returns what each read gave.
std::vector<std::string> readAll(std::string_view input, size_t chunk, uint64_t ops) {
  StringSource source(std::string(input), chunk);
  StringSink out, err;
  Console console(source, out, err, nullptr, false);
  std::vector<std::string> answers;
  size_t steps = 0;
  while (!console.atEnd()) {
    // Every read consumes at least one byte, so there are never more reads than bytes.
    check(++steps <= input.size());
    switch ((ops >> (2 * (steps % 32))) & 3) {
      case 0:
      case 1: {
        std::string word = "\x01untouched";
        if (console.readWord(&word)) {
          check(!word.empty() && validUTF8(word) && !holdsWhiteSpace(word));
          answers.push_back("word:" + word);
        } else {
          check(word == "\x01untouched");
          answers.push_back("no word");
        }
        break;
      }
      case 2: {
        try {
          std::string line = console.readLine();
          check(line.find('\n') == std::string::npos && trimWhiteSpace(line) == line);
          answers.push_back("line:" + line);
        } catch (const InputEnded&) {
          answers.push_back("ended");
        }
        break;
      }
      case 3: {
        std::string password;
        try {
          check(console.readPassword("Password: ", &password).ok());
          check(password.find('\n') == std::string::npos);
          answers.push_back("password:" + password);
        } catch (const InputEnded&) {
          answers.push_back("ended");
        }
        break;
      }
    }
  }
  check(source.consumed() == input.size());
  return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  size_t chunk = 1 + data[0] % 16;
  uint64_t ops;
  std::memcpy(&ops, data + 1, sizeof ops);
  std::string_view input(reinterpret_cast<const char*>(data) + 9, size - 9);

  checkDecoder(input);
  check(readAll(input, 1 << 20, ops) == readAll(input, chunk, ops));
  return 0;
}
