#include "document/render.h"

#include "document/yaml_scalar.h"

namespace {

// YAML readers give up on an implicit key longer than this (in characters; bytes are at least as
// many), so a longer one is written as an explicit "? " key.
constexpr size_t kMaxImplicitKey = 1024;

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

void renderPieces(std::span<const Piece> pieces, const ConfigData& data, Element element,
                  std::string& out) {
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
          renderPieces(piece.body, data, {.label = &label}, out);
        }
        break;
      case PieceKind::kTolerationBlock:
        if (data.PodTolerationsEnabled) {
          for (const Toleration& toleration : data.Tolerations) {
            renderPieces(piece.body, data, {.toleration = &toleration}, out);
          }
        } else {
          static const Toleration placeholder;
          renderPieces(piece.body, data, {.toleration = &placeholder}, out);
        }
        break;
    }
  }
}

}  // namespace

std::string renderDocument(const ConfigData& data, const Layout& layout) {
  std::string out;
  // Room for the fixed text and the usual length of each block line, so a large record is not
  // copied over and over while it grows.
  out.reserve(8192 + 48 * data.NamespaceLabels.size() + 128 * data.Tolerations.size());
  renderPieces(layout.pieces, data, {}, out);
  return out;
}
