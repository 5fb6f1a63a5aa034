// Naming the document: the timestamp and the path derived from the -o/--output value, and the
// path arithmetic the walk shares.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

/// `when` in UTC as "DD-Month-YYYY-hh:mm:ss", for instance "05-March-2025-17:04:09": the month's
/// English name whatever the locale, and the same text whatever the time zone.
std::string documentTimestamp(std::time_t when);

/// `path` made absolute against `workingDirectory` (absolute, used only when `path` is relative;
/// an empty `path` is the working directory) and cleaned lexically, links left as they are.
std::string absolutePath(std::string_view path, std::string_view workingDirectory);

/// Where a document goes.
struct DocumentPath {
  /// The absolute directory that holds it, without a trailing "/" (the root is "/").
  std::string directory;
  /// The absolute path of the document file.
  std::string file;
};

/// The document path for the absolute, clean `absOutputFilePath` and `timestamp`. A last element
/// without a "." names a directory, which gets "config-TIMESTAMP.yaml"; a last element with a "."
/// names a file whose stem (up to its last ".") becomes "STEM-TIMESTAMP.yaml" beside it.
DocumentPath deriveDocumentPath(std::string_view absOutputFilePath, std::string_view timestamp);

/// `name` appended to the absolute `directory` with one "/" between them.
std::string joinPath(const std::string& directory, std::string_view name);

/// The directory that holds the absolute `path` ("/" for the root and its entries).
std::string parentPath(const std::string& path);

/// The last element of the absolute `path`, after its last "/".
std::string baseName(const std::string& path);
