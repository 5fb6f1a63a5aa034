#include "document/render.h"

#include "document/yaml_scalar.h"
#include "posix/wipe.h"

namespace {

// YAML readers give up on an implicit key longer than this (in characters; bytes are at least as
// many), so a longer one is written as an explicit "? " key.
constexpr size_t kMaxImplicitKey = 1024;

// How much text is gathered before it goes to the sink: large enough that the sink is called
// rarely, small enough to stay in the processor's cache.
constexpr size_t kChunk = 64 * 1024;

struct Element {
  const NamespaceLabel* label = nullptr;
  const Toleration* toleration = nullptr;
};

void appendString(std::string& out, std::string_view value, Position position) {
  switch (position) {
    case Position::kQuoted:
      appendDoubleQuotedContent(out, value);
      return;
    case Position::kBare:
      appendScalar(out, value);
      return;
    case Position::kKey: {
      size_t start = out.size();
      appendScalar(out, value);
      if (out.size() - start <= kMaxImplicitKey) return;
      // The key starts its line after the indentation; the layout's ": " then follows on a line
      // of its own at the same indentation.
      size_t lineStart = out.rfind('\n', start - 1) + 1;
      out.insert(start, "? ");
      out += '\n';
      out.append(start - lineStart, ' ');
      return;
    }
  }
}

// Where the text goes: gathered in `out`, handed to `sink` (when there is one) at the end of a
// block element once `out` holds a chunk, so `out` always starts at the start of a line.
struct Output {
  const DocumentSink* sink = nullptr;
  std::string out;
  bool stopped = false;
};

void flushIfFull(Output& output) {
  if (output.sink && output.out.size() >= kChunk) {
    output.stopped = !(*output.sink)(output.out);
    output.out.clear();
  }
}

void renderPieces(std::span<const Piece> pieces, const ConfigData& data, Element element,
                  Output& output) {
  std::string& out = output.out;
  for (const Piece& piece : pieces) {
    switch (piece.kind) {
      case PieceKind::kText:
        out += piece.text;
        break;
      case PieceKind::kFlag:
        out += data.*piece.flag ? "true" : "false";
        break;
      case PieceKind::kString:
        appendString(out, data.*piece.string, piece.position);
        break;
      case PieceKind::kLabelString:
        appendString(out, element.label->*piece.labelString, piece.position);
        break;
      case PieceKind::kTolerationString:
        appendString(out, element.toleration->*piece.tolerationString, piece.position);
        break;
      case PieceKind::kLabelBlock:
        for (const NamespaceLabel& label : data.NamespaceLabels) {
          renderPieces(piece.body, data, {.label = &label}, output);
          flushIfFull(output);
          if (output.stopped) return;
        }
        break;
      case PieceKind::kTolerationBlock:
        if (data.PodTolerationsEnabled) {
          for (const Toleration& toleration : data.Tolerations) {
            renderPieces(piece.body, data, {.toleration = &toleration}, output);
            flushIfFull(output);
            if (output.stopped) return;
          }
        } else {
          static const Toleration placeholder;
          renderPieces(piece.body, data, {.toleration = &placeholder}, output);
        }
        break;
    }
  }
}

}  // namespace

// Literal text is copied as it stands; a flag is written true or false; a string is written as
// it stands where that reads back as typed, else escaped (between the layout's quotes) or
// double-quoted (as a whole key or value). A key longer than a YAML reader takes on one line is
// written as an explicit "? " key.
std::string renderDocument(const ConfigData& data, const Layout& layout) {
  Output output;
  output.out.reserve(8192 + 48 * data.NamespaceLabels.size() + 128 * data.Tolerations.size());
  renderPieces(layout.pieces, data, {}, output);
  return std::move(output.out);
}

bool renderDocument(const ConfigData& data, const Layout& layout, const DocumentSink& sink) {
  Output output;
  output.sink = &sink;
  output.out.reserve(2 * kChunk);
  renderPieces(layout.pieces, data, {}, output);
  bool written = !output.stopped && (output.out.empty() || sink(output.out));
  // The text carries the answers' secrets.
  posix::wipe(output.out);
  return written;
}
