// layout_compiler: turns the layout templates into C++ at build time, so that a layout that names
// a field the record does not have, or has a broken block, stops the build instead of a run.
//
//   layout_compiler CONFIG_DATA_H OUTPUT_CC NAME=TEMPLATE...
//
// Template syntax (one template per layout; every line is copied as it stands, trailing blanks
// included, except for these):
//   {{Field}}          a bool or string field of ConfigData
//   {{.Field}}         a string field of the list element, inside a block
//   {{setting:name}}   a built-in setting from settings/settings.h
//   {{#List}} ... {{/List}}  on lines of their own: the lines between them once per element of
//                      NamespaceLabels, or of Tolerations (one empty placeholder element when
//                      PodTolerationsEnabled is false)
//   {{! ...}}          a line of its own that is dropped
//
// A string between the layout's double quotes is escaped as it is written; a string anywhere else
// must be a whole key (at the start of its line, before ":") or a whole value (after ": " up to the
// end of the line) so that the writer can quote it whole when it would not read back as typed.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum class FieldType { kBool, kString, kOther };

using Fields = std::map<std::string, FieldType>;

struct Structs {
  Fields configData;
  Fields namespaceLabel;
  Fields toleration;
};

struct CompileError {
  std::string message;
};

[[noreturn]] void fail(const std::string& where, size_t line, const std::string& what) {
  throw CompileError{where + ":" + std::to_string(line) + ": " + what};
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CompileError{path + ": cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> splitLines(const std::string& path, const std::string& text) {
  if (text.empty() || text.back() != '\n') fail(path, 1, "the file must end with a line feed");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Reads the members of the three record structs. Every line inside a struct must be a comment or
// a one-line member, so the compiler and the header cannot silently drift apart.
Structs readStructs(const std::string& path) {
  static const std::regex open(R"(^struct (\w+) \{$)");
  static const std::regex member(R"(^  ([\w:<>]+) (\w+)(?: = [^;]+)?;$)");
  static const std::regex skip(R"(^\s*(//.*)?$)");
  Structs structs;
  std::vector<std::string> lines = splitLines(path, readFile(path));
  Fields* current = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (!current) {
      if (!std::regex_match(lines[i], m, open)) continue;
      if (m[1] == "ConfigData") current = &structs.configData;
      if (m[1] == "NamespaceLabel") current = &structs.namespaceLabel;
      if (m[1] == "Toleration") current = &structs.toleration;
      continue;
    }
    if (lines[i] == "};") {
      current = nullptr;
    } else if (std::regex_match(lines[i], m, member)) {
      FieldType type = m[1] == "bool"          ? FieldType::kBool
                       : m[1] == "std::string" ? FieldType::kString
                                               : FieldType::kOther;
      current->emplace(m[2], type);
    } else if (!std::regex_match(lines[i], skip)) {
      fail(path, i + 1, "not a one-line member: " + lines[i]);
    }
  }
  if (structs.configData.empty() || structs.namespaceLabel.empty() || structs.toleration.empty()) {
    throw CompileError{path + ": ConfigData, NamespaceLabel or Toleration not found"};
  }
  return structs;
}

// A piece as it will be emitted: literal text, a setting, or a field with its position.
struct Piece {
  enum Kind { kText, kSetting, kFlag, kString, kLabelString, kTolerationString, kBlock } kind;
  std::string text;  // the literal, the setting's name, the field's name or the block's number
  std::string position = "kQuoted";
};

struct Block {
  std::string list;  // "NamespaceLabels" or "Tolerations"
  std::vector<Piece> body;
};

struct CompiledLayout {
  std::string variable;
  std::string templateName;
  std::vector<Piece> pieces;
  std::vector<Block> blocks;
};

void appendText(std::vector<Piece>& pieces, const std::string& text) {
  if (text.empty()) return;
  if (!pieces.empty() && pieces.back().kind == Piece::kText) {
    pieces.back().text += text;
  } else {
    pieces.push_back({Piece::kText, text});
  }
}

bool isIdentifier(const std::string& s) {
  static const std::regex identifier(R"([A-Za-z_]\w*)");
  return std::regex_match(s, identifier);
}

// Decides where a string insertion lands, from the line around it.
std::string positionOf(const std::string& before, const std::string& after, const std::string& name,
                       const std::string& where, size_t lineNumber) {
  size_t quotes = 0;
  for (char c : before) quotes += c == '"';
  if (quotes % 2 == 1) return "kQuoted";
  bool lineStart = before.find_first_not_of(' ') == std::string::npos;
  if (lineStart && after.starts_with(":") && (after.size() == 1 || after[1] == ' ')) {
    return "kKey";
  }
  if ((before.ends_with(": ") || before.ends_with("- ")) && after.empty()) return "kBare";
  fail(where, lineNumber,
       "{{" + name + "}} outside double quotes must be a whole key or a whole value");
}

void compileLine(const std::string& line, const Structs& structs, const Block* block,
                 std::vector<Piece>& pieces, const std::string& where, size_t lineNumber) {
  // `before` holds the line up to the marker being read, earlier markers included, so that two
  // markers in a row never pass for a whole value.
  size_t pos = 0;
  std::string before;
  while (true) {
    size_t open = line.find("{{", pos);
    if (open == std::string::npos) {
      appendText(pieces, line.substr(pos) + "\n");
      return;
    }
    size_t close = line.find("}}", open + 2);
    if (close == std::string::npos) fail(where, lineNumber, "unterminated {{");
    appendText(pieces, line.substr(pos, open - pos));
    before += line.substr(pos, open - pos);
    std::string name = line.substr(open + 2, close - open - 2);
    pos = close + 2;
    std::string after = line.substr(pos);
    std::string upTo = before;
    before += "{{" + name + "}}";

    if (name.starts_with("setting:")) {
      std::string setting = name.substr(8);
      if (!isIdentifier(setting)) fail(where, lineNumber, "bad setting name: " + setting);
      pieces.push_back({Piece::kSetting, setting});
      continue;
    }
    if (name.starts_with(".")) {
      std::string field = name.substr(1);
      if (!block) fail(where, lineNumber, "{{" + name + "}} outside a block");
      bool labels = block->list == "NamespaceLabels";
      const Fields& fields = labels ? structs.namespaceLabel : structs.toleration;
      auto found = fields.find(field);
      if (found == fields.end() || found->second != FieldType::kString) {
        fail(where, lineNumber,
             (labels ? "NamespaceLabel" : "Toleration") + std::string(" has no string field ") +
                 field);
      }
      pieces.push_back({labels ? Piece::kLabelString : Piece::kTolerationString, field,
                        positionOf(upTo, after, name, where, lineNumber)});
      continue;
    }
    auto found = structs.configData.find(name);
    if (found == structs.configData.end()) {
      fail(where, lineNumber, "ConfigData has no field named " + name);
    }
    if (found->second == FieldType::kBool) {
      pieces.push_back({Piece::kFlag, name});
    } else if (found->second == FieldType::kString) {
      pieces.push_back({Piece::kString, name, positionOf(upTo, after, name, where, lineNumber)});
    } else {
      fail(where, lineNumber, name + " is neither a bool nor a string; it cannot be inserted");
    }
  }
}

CompiledLayout compileTemplate(const std::string& variable, const std::string& path,
                               const Structs& structs) {
  static const std::regex blockLine(R"(^\{\{([#/])(\w+)\}\}$)");
  CompiledLayout layout{variable, path.substr(path.find_last_of('/') + 1), {}, {}};
  std::vector<std::string> lines = splitLines(path, readFile(path));
  Block* open = nullptr;
  size_t openLine = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::smatch m;
    if (line.starts_with("{{!")) {
      if (!line.ends_with("}}")) fail(path, i + 1, "a comment line must end with }}");
      continue;
    }
    if (std::regex_match(line, m, blockLine)) {
      std::string list = m[2];
      if (m[1] == "#") {
        if (open) fail(path, i + 1, "blocks do not nest");
        if (list != "NamespaceLabels" && list != "Tolerations") {
          fail(path, i + 1, "no block for " + list + " (NamespaceLabels or Tolerations)");
        }
        layout.pieces.push_back({Piece::kBlock, std::to_string(layout.blocks.size())});
        layout.blocks.push_back({list, {}});
        open = &layout.blocks.back();
        openLine = i + 1;
      } else {
        if (!open || open->list != list) fail(path, i + 1, "{{/" + list + "}} closes no block");
        if (open->body.empty()) fail(path, i + 1, "empty block");
        open = nullptr;
      }
      continue;
    }
    compileLine(line, structs, open, open ? open->body : layout.pieces, path, i + 1);
  }
  if (open) fail(path, openLine, "{{#" + open->list + "}} is never closed");
  return layout;
}

// A C++ literal of `text`, one source line per document line.
std::string cppString(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = text[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += i + 1 < text.size() ? "\\n\"\n         \"" : "\\n";
    } else if (c < 0x20 || c >= 0x7f) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += static_cast<char>(c);
    }
  }
  return "text(" + out + "\"sv)";
}

std::string emitPiece(const Piece& piece) {
  switch (piece.kind) {
    case Piece::kText:
      return cppString(piece.text);
    case Piece::kSetting:
      return "text(settings::" + piece.text + ")";
    case Piece::kFlag:
      return "flag(&ConfigData::" + piece.text + ")";
    case Piece::kString:
      return "string(&ConfigData::" + piece.text + ", Position::" + piece.position + ")";
    case Piece::kLabelString:
      return "labelString(&NamespaceLabel::" + piece.text + ", Position::" + piece.position + ")";
    case Piece::kTolerationString:
      return "tolerationString(&Toleration::" + piece.text + ", Position::" + piece.position + ")";
    case Piece::kBlock:
      break;
  }
  return {};
}

// Small constructors the generated tables are written with.
constexpr const char* kPrelude = R"(using namespace std::string_view_literals;

constexpr Piece text(std::string_view text) {
  Piece piece;
  piece.text = text;
  return piece;
}

constexpr Piece flag(bool ConfigData::*field) {
  Piece piece;
  piece.kind = PieceKind::kFlag;
  piece.flag = field;
  return piece;
}

constexpr Piece string(std::string ConfigData::*field, Position position) {
  Piece piece;
  piece.kind = PieceKind::kString;
  piece.position = position;
  piece.string = field;
  return piece;
}

constexpr Piece labelString(std::string NamespaceLabel::*field, Position position) {
  Piece piece;
  piece.kind = PieceKind::kLabelString;
  piece.position = position;
  piece.labelString = field;
  return piece;
}

constexpr Piece tolerationString(std::string Toleration::*field, Position position) {
  Piece piece;
  piece.kind = PieceKind::kTolerationString;
  piece.position = position;
  piece.tolerationString = field;
  return piece;
}

constexpr Piece block(PieceKind kind, std::span<const Piece> body) {
  Piece piece;
  piece.kind = kind;
  piece.body = body;
  return piece;
}

)";

void emitArray(std::ostream& out, const std::string& name, const std::vector<std::string>& items) {
  out << "constexpr Piece " << name << "[] = {\n";
  for (const std::string& item : items) out << "    " << item << ",\n";
  out << "};\n\n";
}

void emitLayout(std::ostream& out, const CompiledLayout& layout) {
  std::vector<std::string> blocks;
  for (size_t b = 0; b < layout.blocks.size(); ++b) {
    const Block& block = layout.blocks[b];
    std::string array = layout.variable + "Block" + std::to_string(b);
    std::vector<std::string> items;
    for (const Piece& piece : block.body) items.push_back(emitPiece(piece));
    emitArray(out, array, items);
    const char* kind = block.list == "NamespaceLabels" ? "kLabelBlock" : "kTolerationBlock";
    blocks.push_back(std::string("block(PieceKind::") + kind + ", " + array + ")");
  }
  std::vector<std::string> items;
  for (const Piece& piece : layout.pieces) {
    items.push_back(piece.kind == Piece::kBlock ? blocks[std::stoul(piece.text)]
                                                : emitPiece(piece));
  }
  emitArray(out, layout.variable + "Pieces", items);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: layout_compiler CONFIG_DATA_H OUTPUT_CC NAME=TEMPLATE...\n";
    return 1;
  }
  try {
    Structs structs = readStructs(argv[1]);
    std::vector<CompiledLayout> layouts;
    for (int i = 3; i < argc; ++i) {
      std::string arg = argv[i];
      size_t eq = arg.find('=');
      if (eq == std::string::npos) throw CompileError{"expected NAME=TEMPLATE: " + arg};
      layouts.push_back(compileTemplate(arg.substr(0, eq), arg.substr(eq + 1), structs));
    }
    std::ostringstream out;
    out << "// Generated by layout_compiler from the layout templates; edit those, not this.\n"
           "#include \"document/layouts.h\"\n"
           "#include \"settings/settings.h\"\n\n"
           "namespace {\n\n"
        << kPrelude;
    for (const CompiledLayout& layout : layouts) emitLayout(out, layout);
    out << "}  // namespace\n\n";
    for (const CompiledLayout& layout : layouts) {
      out << "const Layout " << layout.variable << "{\"" << layout.templateName << "\", "
          << layout.variable << "Pieces};\n";
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    if (!file.flush()) throw CompileError{std::string(argv[2]) + ": cannot be written"};
  } catch (const CompileError& error) {
    std::cerr << "layout_compiler: " << error.message << "\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
