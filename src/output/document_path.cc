/*
 * Builds the document's name and the paths around it from strings alone, without touching the file
 * system. documentTimestamp gives the text that deriveDocumentPath puts into the file name,
 * absolutePath cleans the -o value before that, and joinPath, parentPath and baseName join and
 * split the absolute, clean paths these produce.
 */
#include "output/document_path.h"

#include <cstdio>
#include <vector>

std::string documentTimestamp(std::time_t when) {
  // strftime's %B would follow the locale; the document's name must not.
  static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
  std::tm utc{};
  // gmtime_r fills `utc` in UTC, so the same `when` gives the same text in any time zone; tm_year
  // counts from 1900 and tm_mon from 0, which indexes kMonths.
  gmtime_r(&when, &utc);
  char text[64];
  // For instance `when` 0 gives "01-January-1970-00:00:00".
  std::snprintf(text, sizeof text, "%02d-%s-%04d-%02d:%02d:%02d", utc.tm_mday, kMonths[utc.tm_mon],
                utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

// Repeated "/" collapse, "." elements go, ".." removes the element before it (at the root it is
// dropped), and no trailing "/" stays except for the root itself. Symbolic links, "~" and
// variables are left as they are.
std::string absolutePath(std::string_view path, std::string_view workingDirectory) {
  std::string joined;
  // A relative or empty `path` is put after the working directory; the trailing "/" this leaves
  // for an empty `path` is dropped by the cleaning below.
  if (!path.starts_with('/')) {
    joined = workingDirectory;
    joined += '/';
  }
  joined += path;

  std::vector<std::string_view> elements;
  std::string_view rest = joined;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view element = rest.substr(0, slash);
    // The text after the last "/" is the final element, so "a/b" yields "a" and then "b".
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // "/../a" cleans to "/a": a ".." with nothing before it is dropped.
      if (!elements.empty()) elements.pop_back();
      continue;
    }
    elements.push_back(element);
  }
  // For instance "a/./b/../c" against "/w" gives "/w/a/c"; "/.." gives "/".
  if (elements.empty()) return "/";
  std::string clean;
  for (std::string_view element : elements) {
    clean += '/';
    clean += element;
  }
  return clean;
}

DocumentPath deriveDocumentPath(std::string_view absOutputFilePath, std::string_view timestamp) {
  size_t slash = absOutputFilePath.rfind('/');
  std::string_view parent = absOutputFilePath.substr(0, slash + 1);
  std::string_view last = absOutputFilePath.substr(slash + 1);
  // Only a "." in the last element counts: "/a.b/c" names the directory "/a.b/c".
  size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) {
    std::string directory(absOutputFilePath);
    // For "/out" the file is "/out/config-T.yaml"; for "/" the last element is empty and the file
    // is "/config-T.yaml".
    std::string file = directory == "/" ? directory : directory + "/";
    return {directory, file + "config-" + std::string(timestamp) + ".yaml"};
  }
  // For "/x/doc.yaml" the parent is "/x/", giving "/x" and "/x/doc-T.yaml"; a name like ".cfg" has
  // an empty stem and gives "-T.yaml".
  std::string directory(parent.size() > 1 ? parent.substr(0, parent.size() - 1) : parent);
  return {directory, std::string(parent) + std::string(last.substr(0, dot)) + "-" +
                         std::string(timestamp) + ".yaml"};
}

std::string joinPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  // The root already ends in "/", so "/" and "a" make "/a", not "//a".
  if (path != "/") path += '/';
  path += name;
  return path;
}

std::string parentPath(const std::string& path) {
  size_t slash = path.rfind('/');
  // "/a/b" gives "/a"; "/a" has its only "/" at 0 and gives "/".
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// npos + 1 wraps to 0, so a path without "/" is returned whole; "/" gives an empty name.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }
