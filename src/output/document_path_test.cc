/*
 * Checks the three pure functions a document's path is built from, none of which touches the file
 * system. documentTimestamp turns seconds since the epoch into day-month-year-time text.
 * absolutePath joins a path to a working directory and cleans it. deriveDocumentPath splits an
 * absolute output path into the document's directory and its timestamped .yaml file. The tables
 * fix the edge cases each function must keep.
 */
#include "output/document_path.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace {

// 5 March 2025, 17:04:09 UTC.
constexpr std::time_t kMarch5 = 1741194249;

// TZ and the locale are process-wide, so both are restored at the end. EXPECT, unlike ASSERT, lets
// the loop finish, so that restoring still runs after a failing case.
TEST(DocumentPathTest, TimestampIsUTCAndEnglishWhateverTheZoneAndLocale) {
  struct Case {
    std::time_t when;
    const char* text;
  } cases[] = {
      {kMarch5, "05-March-2025-17:04:09"},        {0, "01-January-1970-00:00:00"},
      {1747353600, "16-May-2025-00:00:00"},        // the shortest month name
      {1758844799, "25-September-2025-23:59:59"},  // the longest
      {1767225599, "31-December-2025-23:59:59"},
  };
  // A zone far from UTC and a locale with other month names must change nothing.
  setenv("TZ", "Pacific/Kiritimati", 1);
  // The C library reads TZ only when tzset is called, so the new zone takes effect only after this
  // call.
  tzset();
  // If the German locale is not installed, setlocale returns null and is ignored here. The cases
  // then still run, but under the C locale.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  for (const Case& c : cases) EXPECT_EQ(documentTimestamp(c.when), c.text);
  // The locale is restored to "C", the default a program starts in, not to whatever it was before
  // this test.
  std::setlocale(LC_ALL, "C");
  unsetenv("TZ");
  tzset();
}

// The cases show the rules. An empty path or "." gives the working directory itself. Repeated
// slashes and "." parts collapse. ".." above the root stays at "/". A trailing slash goes, except
// for "/" itself. An absolute path ignores the working directory, which is left empty here. "~"
// and "$HOME" are kept as literal names and never expanded.
TEST(DocumentPathTest, AbsolutePathIsJoinedAndCleaned) {
  struct Case {
    const char* path;
    const char* workingDirectory;
    const char* absolute;
  } cases[] = {
      {"config.yaml", "/home/op", "/home/op/config.yaml"},
      {"", "/home/op", "/home/op"},
      {".", "/home/op", "/home/op"},
      {"a//b/./c/", "/home/op", "/home/op/a/b/c"},
      {"../x", "/home/op", "/home/x"},
      {"../../../x", "/home/op", "/x"},
      {"/tmp/x/", "", "/tmp/x"},
      {"//tmp///x.d/", "", "/tmp/x.d"},
      {"/", "", "/"},
      {"/..", "", "/"},
      {"~/out", "/home/op", "/home/op/~/out"},
      {"$HOME/out", "/w", "/w/$HOME/out"},
  };
  for (const Case& c : cases) {
    // Streaming the path names the failing case, since one test covers the whole table.
    EXPECT_EQ(absolutePath(c.path, c.workingDirectory), c.absolute) << c.path;
  }
}

// The last part names a file only when it has a dot. Its stem before the last dot gets "-", the
// stamp and ".yaml": "archive.tar.gz" gives "archive.tar-…". A trailing slash does not change
// this: "/tmp/x.d/" still gives file x in /tmp. A last part without a dot ("notes", "file") is the
// directory, holding "config-…". "." becomes the working directory first, so "/srv/rel-1.2" gives
// "rel-1" in /srv.
TEST(DocumentPathTest, DocumentPathFromOutputPath) {
  const std::string ts = "05-March-2025-17:04:09";
  struct Case {
    const char* output;
    const char* workingDirectory;
    const char* directory;
    std::string file;
  } cases[] = {
      {"config.yaml", "/home/op", "/home/op", "/home/op/config-" + ts + ".yaml"},
      {".", "/home/op", "/home/op", "/home/op/config-" + ts + ".yaml"},
      {".", "/srv/rel-1.2", "/srv", "/srv/rel-1-" + ts + ".yaml"},
      {"/tmp/x/", "/home/op", "/tmp/x", "/tmp/x/config-" + ts + ".yaml"},
      {"/tmp/x.d/", "/home/op", "/tmp", "/tmp/x-" + ts + ".yaml"},
      {"out.yml", "/home/op", "/home/op", "/home/op/out-" + ts + ".yaml"},
      {"archive.tar.gz", "/home/op", "/home/op", "/home/op/archive.tar-" + ts + ".yaml"},
      {"name.", "/home/op", "/home/op", "/home/op/name-" + ts + ".yaml"},
      {".yaml", "/home/op", "/home/op", "/home/op/-" + ts + ".yaml"},
      {"build.old/file", "/home/op", "/home/op/build.old/file",
       "/home/op/build.old/file/config-" + ts + ".yaml"},
      {"notes", "/home/op", "/home/op/notes", "/home/op/notes/config-" + ts + ".yaml"},
      {"/", "/home/op", "/", "/config-" + ts + ".yaml"},
      {"/top.yaml", "/home/op", "/", "/top-" + ts + ".yaml"},
  };
  for (const Case& c : cases) {
    // absolutePath runs first because deriveDocumentPath takes an absolute path. The stamp is
    // passed as text, so no clock is involved.
    DocumentPath path = deriveDocumentPath(absolutePath(c.output, c.workingDirectory), ts);
    EXPECT_EQ(path.directory, c.directory) << c.output;
    EXPECT_EQ(path.file, c.file) << c.output;
  }
}

}  // namespace
