// layout_compiler: turns the layout templates into C++ at build time, so that a layout that names
// a field the record does not have, or has a broken block, stops the build instead of a run.
//
//   layout_compiler OUTPUT_CC NAME=TEMPLATE...
//
// The compiler checks the template's own syntax; each insertion point becomes a typed member
// reference (`&ConfigData::Field`) under a #line directive naming the template, so the C++
// compiler refuses a misspelt field, or one that is neither a bool nor a string, at the
// template's line (see document/pieces.h).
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

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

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

// A piece as it will be emitted: literal text, or the C++ of an insertion with the template line
// it stands on.
struct Piece {
  enum Kind { kText, kInsertion, kBlock } kind;
  std::string text;  // the literal, the insertion's C++ or the block's number
  size_t line = 0;
};

struct Block {
  std::string list;  // "NamespaceLabels" or "Tolerations"
  std::vector<Piece> body;
};

struct CompiledLayout {
  std::string variable;
  std::string path;
  std::string templateName;
  std::vector<Piece> pieces;
  std::vector<Block> blocks;
};

void appendText(std::vector<Piece>& pieces, const std::string& text) {
  if (text.empty()) return;
  if (!pieces.empty() && pieces.back().kind == Piece::kText) {
    pieces.back().text += text;
  } else {
    pieces.push_back({Piece::kText, text, 0});
  }
}

bool isIdentifier(const std::string& s) {
  static const std::regex identifier(R"([A-Za-z_]\w*)");
  return std::regex_match(s, identifier);
}

// Decides where an insertion stands, from the line around it; whether its field may stand there is
// the C++ compiler's to say, which knows the field's type.
std::string placementOf(const std::string& before, const std::string& after) {
  size_t quotes = 0;
  for (char c : before) quotes += c == '"';
  if (quotes % 2 == 1) return "kQuoted";
  bool lineStart = before.find_first_not_of(' ') == std::string::npos;
  if (lineStart && after.starts_with(":") && (after.size() == 1 || after[1] == ' ')) {
    return "kKey";
  }
  if ((before.ends_with(": ") || before.ends_with("- ")) && after.empty()) return "kBare";
  return "kInText";
}

void compileLine(const std::string& line, const Block* block, std::vector<Piece>& pieces,
                 const std::string& where, size_t lineNumber) {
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
    std::string placement = "Placement::" + placementOf(before, after);
    before += "{{" + name + "}}";

    if (name.starts_with("setting:")) {
      std::string setting = name.substr(8);
      if (!isIdentifier(setting)) fail(where, lineNumber, "bad setting name: " + setting);
      pieces.push_back({Piece::kInsertion, "text(settings::" + setting + ")", lineNumber});
      continue;
    }
    std::string record = "ConfigData";
    std::string field = name;
    if (name.starts_with(".")) {
      if (!block) fail(where, lineNumber, "{{" + name + "}} outside a block");
      record = block->list == "NamespaceLabels" ? "NamespaceLabel" : "Toleration";
      field = name.substr(1);
    }
    if (!isIdentifier(field)) fail(where, lineNumber, "bad field name: " + name);
    pieces.push_back({Piece::kInsertion, "field<" + placement + ">(&" + record + "::" + field + ")",
                      lineNumber});
  }
}

CompiledLayout compileTemplate(const std::string& variable, const std::string& path) {
  static const std::regex blockLine(R"(^\{\{([#/])(\w+)\}\}$)");
  CompiledLayout layout{variable, path, path.substr(path.find_last_of('/') + 1), {}, {}};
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
        layout.pieces.push_back({Piece::kBlock, std::to_string(layout.blocks.size()), i + 1});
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
    compileLine(line, open, open ? open->body : layout.pieces, path, i + 1);
  }
  if (open) fail(path, openLine, "{{#" + open->list + "}} is never closed");
  return layout;
}

// The body of a C++ string literal holding `text`; a line feed ends the literal's source line
// when `split` is set, so that a document line stays one source line.
std::string escaped(const std::string& text, bool split) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = text[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += split && i + 1 < text.size() ? "\\n\"\n         \"" : "\\n";
    } else if (c < 0x20 || c >= 0x7f) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Writes the generated file, pointing the C++ compiler at the template line of every insertion.
class Emitter {
 public:
  explicit Emitter(std::string outputPath) : outputPath_(std::move(outputPath)) {}

  std::ostringstream& out() { return out_; }

  // The pieces of `layout`: one array per block, then the layout's own.
  void layout(const CompiledLayout& layout) {
    std::vector<std::string> blocks;
    for (size_t b = 0; b < layout.blocks.size(); ++b) {
      const Block& block = layout.blocks[b];
      std::string array = layout.variable + "Block" + std::to_string(b);
      emitArray(array, layout.path, block.body, {});
      const char* kind = block.list == "NamespaceLabels" ? "kLabelBlock" : "kTolerationBlock";
      blocks.push_back(std::string("block(PieceKind::") + kind + ", " + array + ")");
    }
    emitArray(layout.variable + "Pieces", layout.path, layout.pieces, blocks);
  }

 private:
  void emitArray(const std::string& name, const std::string& path, const std::vector<Piece>& pieces,
                 const std::vector<std::string>& blocks) {
    out_ << "constexpr Piece " << name << "[] = {\n";
    for (const Piece& piece : pieces) {
      if (piece.kind == Piece::kText) {
        out_ << "    text(\"" << escaped(piece.text, true) << "\"sv),\n";
        continue;
      }
      out_ << "#line " << piece.line << " \"" << escaped(path, false) << "\"\n";
      out_ << "    " << (piece.kind == Piece::kBlock ? blocks[std::stoul(piece.text)] : piece.text)
           << ",\n";
    }
    // Back to the generated file's own lines.
    std::string sofar = out_.str();
    size_t lines = std::count(sofar.begin(), sofar.end(), '\n');
    out_ << "#line " << lines + 2 << " \"" << escaped(outputPath_, false) << "\"\n";
    out_ << "};\n\n";
  }

  std::string outputPath_;
  std::ostringstream out_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: layout_compiler OUTPUT_CC NAME=TEMPLATE...\n";
    return 1;
  }
  try {
    std::vector<CompiledLayout> layouts;
    for (int i = 2; i < argc; ++i) {
      std::string arg = argv[i];
      size_t eq = arg.find('=');
      if (eq == std::string::npos) throw CompileError{"expected NAME=TEMPLATE: " + arg};
      layouts.push_back(compileTemplate(arg.substr(0, eq), arg.substr(eq + 1)));
    }
    Emitter emitter(argv[1]);
    std::ostringstream& out = emitter.out();
    out << "// Generated by layout_compiler from the layout templates; edit those, not this.\n"
           "#include \"document/layouts.h\"\n"
           "#include \"document/pieces.h\"\n"
           "#include \"settings/settings.h\"\n\n"
           "namespace {\n\n"
           "using namespace std::string_view_literals;\n"
           "using namespace pieces;\n\n";
    for (const CompiledLayout& layout : layouts) emitter.layout(layout);
    out << "}  // namespace\n\n";
    for (const CompiledLayout& layout : layouts) {
      // Declared first, so that a layout no header declares still has external linkage.
      out << "extern const Layout " << layout.variable << ";\n";
      out << "const Layout " << layout.variable << "{\"" << layout.templateName << "\", "
          << layout.variable << "Pieces};\n";
    }
    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    if (!file.flush()) throw CompileError{std::string(argv[1]) + ": cannot be written"};
  } catch (const CompileError& error) {
    std::cerr << "layout_compiler: " << error.message << "\n";
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
