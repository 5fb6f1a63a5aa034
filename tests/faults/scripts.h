// The answer scripts of the interview tests, as the fault tests replay them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "interview/testing.h"

namespace faults {

/// One answer script and the command line it is written for.
struct Script {
  /// The script's name in tests/interview/testdata, without ".answers".
  const char* name;
  /// The words before "-o".
  std::vector<std::string> args;
};

/// Names the script in test listings.
inline void PrintTo(const Script& s, std::ostream* out) { *out << s.name; }

/// The six scripts: each platform's full and declined interviews.
inline const std::vector<Script>& allScripts() {
  static const std::vector<Script> scripts = {
      {"eks_full", {"eks", "--username", "ops@example.com", "--password", "S3cret pass"}},
      {"eks_declined", {"eks", "--username", "ops@example.com", "--password", "S3cret pass"}},
      {"gke_full", {"gke", "-u"}},
      {"gke_declined", {"gke", "--username", "ops@example.com", "--password", "S3cret pass"}},
      {"baremetal_full",
       {"baremetal", "--username", "ops@example.com", "--password", "S3cret pass"}},
      {"baremetal_declined",
       {"baremetal", "--username", "ops@example.com", "--password", "S3cret pass"}},
  };
  return scripts;
}

/// The script of that name.
inline const Script& script(std::string_view name) {
  for (const Script& s : allScripts()) {
    if (s.name == name) return s;
  }
  throw std::invalid_argument(std::string(name));
}

/// The script's answers with placeholders filled in, one per element, without line feeds.
inline std::vector<std::string> answers(const Script& s) {
  std::string text = interview_testing::testdata(std::string(s.name) + ".answers");
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

/// `lines`, each ended by a line feed.
inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

/// The document the script gives when written to the directory `out`.
inline std::string expectedDocument(const Script& s, const std::string& out) {
  return interview_testing::replaceAll(interview_testing::testdata(std::string(s.name) + ".yaml"),
                                       "@ARCHIVE@", out);
}

/// The command line of the script, writing into `out`.
inline std::vector<std::string> commandLine(const Script& s, const std::string& out) {
  std::vector<std::string> args = s.args;
  args.insert(args.end(), {"-o", out});
  return args;
}

/// The test root as the only trusted authority, for the scripts that paste a certificate.
inline std::vector<std::string> trustTestRoot() {
  const interview_testing::TestCertificates& certs = interview_testing::testCertificates();
  return {"SSL_CERT_FILE=" + certs.caFile, "SSL_CERT_DIR=" + certs.caDir};
}

/// How many times `part` occurs in `text`.
inline size_t occurrences(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

/// The message of an interview cut short, on standard error.
inline constexpr char kInputEnded[] =
    "setupsmith: input ended before the interview was complete; no file was written\n";

}  // namespace faults
