// Naming the document: the -o/--output value made absolute against a working directory, the
// UTC timestamp, and the document path derived from both. Whatever the value, the results must
// be clean absolute paths with the document inside the directory that is created for it, and the
// timestamp must name the very second it was made from.
//
// Input: eight bytes of clock, then the output value and the working directory, split at the
// first NUL byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "output/document_path.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool isCleanAbsolute(std::string_view path) {
  if (path == "/") return true;
  if (!path.starts_with('/') || path.ends_with('/')) return false;
  for (size_t at = 0; at != std::string_view::npos;) {
    size_t next = path.find('/', at + 1);
    std::string_view element = path.substr(at + 1, next == path.npos ? path.npos : next - at - 1);
    if (element.empty() || element == "." || element == "..") return false;
    at = next;
  }
  return true;
}

// From the first second of 1970 to the last of 9999: four-digit years.
constexpr int64_t kLastSecond = 253402300799;

void checkTimestamp(std::time_t when, const std::string& text) {
  static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
  std::tm utc{};
  char month[16] = {};
  int consumed = 0;
  check(std::sscanf(text.c_str(), "%2d-%15[A-Za-z]-%4d-%2d:%2d:%2d%n", &utc.tm_mday, month,
                    &utc.tm_year, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &consumed) == 6);
  check(static_cast<size_t>(consumed) == text.size() && text.size() >= 20);
  utc.tm_mon = -1;
  for (int i = 0; i < 12; ++i) {
    if (std::strcmp(month, kMonths[i]) == 0) utc.tm_mon = i;
  }
  check(utc.tm_mon >= 0);
  utc.tm_year -= 1900;
  check(timegm(&utc) == when);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint64_t clock;
  std::memcpy(&clock, data, sizeof clock);
  std::time_t when = static_cast<std::time_t>(clock % (kLastSecond + 1));
  std::string_view rest(reinterpret_cast<const char*>(data) + 8, size - 8);
  size_t nul = rest.find('\0');
  std::string_view output = rest.substr(0, nul);
  std::string workingDirectory =
      "/" + std::string(nul == rest.npos ? std::string_view() : rest.substr(nul + 1));

  std::string timestamp = documentTimestamp(when);
  checkTimestamp(when, timestamp);

  std::string absolute = absolutePath(output, workingDirectory);
  check(isCleanAbsolute(absolute));
  check(absolutePath(absolute, "/elsewhere") == absolute);

  DocumentPath document = deriveDocumentPath(absolute, timestamp);
  check(isCleanAbsolute(document.directory));
  std::string parent = absolute.substr(0, std::max<size_t>(absolute.rfind('/'), 1));
  check(document.directory == absolute || document.directory == parent);
  std::string prefix = document.directory == "/" ? "/" : document.directory + "/";
  check(document.file.starts_with(prefix));
  std::string_view name = std::string_view(document.file).substr(prefix.size());
  check(name.find('/') == std::string_view::npos);
  check(name.ends_with("-" + timestamp + ".yaml"));
  return 0;
}
