#include "document/yaml_scalar.h"

#include <array>
#include <cctype>
#include <cstring>

#include "text/utf8.h"

namespace {

// Non-ASCII characters a YAML reader takes as they stand: C1 controls are not printable, U+2028
// and U+2029 are line breaks to a YAML 1.1 reader, U+FEFF is a byte order mark, and U+FFFE and
// U+FFFF are not characters.
bool printableAboveASCII(char32_t cp) {
  return cp >= 0xA0 && cp != 0x2028 && cp != 0x2029 && cp != 0xFEFF && cp != 0xFFFE && cp != 0xFFFF;
}

void appendHexEscape(std::string& out, char prefix, unsigned value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '\\';
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [0-9][0-9_]*(:[0-5]?[0-9])+(\.[0-9_]*)? : YAML 1.1 base-60 integers and floats (1:20 is 80).
bool isSexagesimal(std::string_view t) {
  size_t i = 0;
  if (t.empty() || !isDigit(t[0])) return false;
  while (i < t.size() && (isDigit(t[i]) || t[i] == '_')) ++i;
  size_t groups = 0;
  while (i < t.size() && t[i] == ':') {
    size_t start = ++i;
    while (i < t.size() && isDigit(t[i]) && i - start < 2) ++i;
    if (i == start || (i - start == 2 && t[start] > '5')) return false;
    ++groups;
  }
  if (groups == 0) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && (isDigit(t[i]) || t[i] == '_')) ++i;
  }
  return i == t.size();
}

// Mantissa of digits, dots and underscores holding a digit, then an optional exponent: a superset
// of the decimal integers and floats of YAML 1.1 and 1.2 (7, 0777, 1_000, 1.5, .5, 1.2.3, 1e3).
bool isDecimalNumber(std::string_view t) {
  size_t i = 0;
  bool digit = false;
  while (i < t.size() && (isDigit(t[i]) || t[i] == '.' || t[i] == '_')) {
    digit = digit || isDigit(t[i]);
    ++i;
  }
  if (!digit || t[0] == '_') return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t start = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    if (i == start) return false;
  }
  return i == t.size();
}

// 0x1F, 0o17, 0b101 and their YAML 1.1 forms with underscores.
bool isPrefixedInteger(std::string_view t) {
  if (t.size() < 3 || t[0] != '0' || !std::strchr("xXoObB", t[1])) return false;
  for (char c : t.substr(2)) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// YYYY-M-D, alone or followed by a time: a YAML 1.1 timestamp.
bool isTimestamp(std::string_view v) {
  size_t i = 0;
  auto digits = [&](size_t least, size_t most) {
    size_t start = i;
    while (i < v.size() && isDigit(v[i]) && i - start < most) ++i;
    return i - start >= least;
  };
  if (!digits(4, 4) || i >= v.size() || v[i++] != '-') return false;
  if (!digits(1, 2) || i >= v.size() || v[i++] != '-') return false;
  if (!digits(1, 2)) return false;
  return i == v.size() || v[i] == 'T' || v[i] == 't' || v[i] == ' ' || v[i] == '\t';
}

// True when some YAML 1.1 or 1.2 schema reads the plain scalar `v` as anything but a string.
bool resolvesToNonString(std::string_view v) {
  static constexpr std::array<std::string_view, 31> kWords = {
      "~",  "null", "Null", "NULL", "y",    "Y",    "yes",   "Yes",   "YES",   "n",  "N",
      "no", "No",   "NO",   "true", "True", "TRUE", "false", "False", "FALSE", "on", "On",
      "ON", "off",  "Off",  "OFF",  ".nan", ".NaN", ".NAN",  "<<",    "="};
  for (std::string_view word : kWords) {
    if (v == word) return true;
  }
  std::string_view t = v;
  if (t[0] == '+' || t[0] == '-') t.remove_prefix(1);
  if (t == ".inf" || t == ".Inf" || t == ".INF") return true;
  return isTimestamp(v) || isPrefixedInteger(t) || isSexagesimal(t) || isDecimalNumber(t);
}

}  // namespace

// Printable text, other Unicode included, is copied unchanged; `"` and `\` are escaped, and so is
// every character a YAML reader would refuse or fold (control characters, C1 controls, U+2028,
// U+2029, U+FEFF, U+FFFE, U+FFFF). A byte that is not part of valid UTF-8 cannot be carried by
// YAML text at all: it is written as \xNN, which reads back as the character U+00NN.
void appendDoubleQuotedContent(std::string& out, std::string_view value) {
  size_t i = 0;
  while (i < value.size()) {
    size_t run = i;
    while (run < value.size()) {
      unsigned char c = value[run];
      if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
      ++run;
    }
    out.append(value.data() + i, run - i);
    if (run == value.size()) return;
    i = run;
    unsigned char c = value[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\t') {
      out += "\\t";
      ++i;
    } else if (c == '\n') {
      out += "\\n";
      ++i;
    } else if (c == '\r') {
      out += "\\r";
      ++i;
    } else if (c < 0x80) {
      appendHexEscape(out, 'x', c, 2);
      ++i;
    } else {
      DecodedChar decoded = decodeUTF8(value.substr(i));
      char32_t cp = decoded.code;
      if (!decoded.valid) {
        appendHexEscape(out, 'x', c, 2);
      } else if (printableAboveASCII(cp)) {
        out.append(value.data() + i, decoded.width);
      } else {
        appendHexEscape(out, cp < 0x100 ? 'x' : 'u', cp, cp < 0x100 ? 2 : 4);
      }
      i += decoded.width;
    }
  }
}

// It must be a valid plain scalar that no schema resolves to null, a boolean, a number, a
// timestamp, a merge key or a value key.
bool isPlainString(std::string_view value) {
  if (value.empty()) return false;
  // Indicators that start something else than a plain scalar; "-", "?" and ":" only when a blank
  // or the end follows.
  if (std::strchr(",[]{}#&*!|>'\"%@`", value[0])) return false;
  if ((value[0] == '-' || value[0] == '?' || value[0] == ':') &&
      (value.size() == 1 || value[1] == ' ')) {
    return false;
  }
  if (value.front() == ' ' || value.back() == ' ' || value.back() == ':') return false;
  for (size_t i = 0; i < value.size(); ++i) {
    unsigned char c = value[i];
    if (c < 0x20 || c == 0x7F) return false;
    if (c == ':' && value[i + 1] == ' ') return false;  // the back is no ':', so i + 1 exists
    if (c == '#' && value[i - 1] == ' ') return false;  // the front is no '#', so i >= 1
    if (c >= 0x80) {
      DecodedChar decoded = decodeUTF8(value.substr(i));
      if (!decoded.valid || !printableAboveASCII(decoded.code)) return false;
      i += decoded.width - 1;
    }
  }
  return !resolvesToNonString(value);
}

void appendScalar(std::string& out, std::string_view value) {
  if (isPlainString(value)) {
    out.append(value);
    return;
  }
  out += '"';
  appendDoubleQuotedContent(out, value);
  out += '"';
}
