// The constructors a layout's pieces are written with: the layout compiler's output and the
// fuzzer's own small layout both build their tables through these, so that the C++ compiler is
// what checks each insertion point against the record it names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "document/config_data.h"
#include "document/layouts.h"

namespace pieces {

/// Where an insertion point stands on its template line, as the layout compiler reads it.
enum class Placement : uint8_t {
  kQuoted,  ///< Between the layout's double quotes.
  kBare,    ///< A whole value after "key: " or "- ".
  kKey,     ///< A whole key at the start of its line, before ":".
  kInText,  ///< Anywhere else, where only a flag may stand.
};

/// A piece of literal text, copied into the document as it stands.
constexpr Piece text(std::string_view literal) {
  Piece piece;
  piece.text = literal;
  return piece;
}

namespace detail {
template <typename>
inline constexpr bool kNever = false;
}  // namespace detail

/// The piece that inserts `member` standing at `placement`: a flag or a string of a record the
/// layout may name there. Any other member fails to compile where the piece is written.
template <Placement placement, typename Record, typename Field>
constexpr Piece field(Field Record::*member) {
  // A bool of ConfigData is a flag (at any placement); a string of ConfigData, of NamespaceLabel
  // (inside a label block) or of Toleration (inside a toleration block) is a string (quoted, bare
  // or a key); a string in text is refused.
  Piece piece;
  if constexpr (std::is_same_v<Record, ConfigData> && std::is_same_v<Field, bool>) {
    piece.kind = PieceKind::kFlag;
    piece.flag = member;
  } else if constexpr (!std::is_same_v<Field, std::string>) {
    static_assert(detail::kNever<Field>, "only a bool or a string field can be inserted");
  } else if constexpr (placement == Placement::kInText) {
    static_assert(detail::kNever<Field>,
                  "a string outside double quotes must be a whole key or a whole value");
  } else {
    piece.position = placement == Placement::kQuoted ? Position::kQuoted
                     : placement == Placement::kBare ? Position::kBare
                                                     : Position::kKey;
    if constexpr (std::is_same_v<Record, ConfigData>) {
      piece.kind = PieceKind::kString;
      piece.string = member;
    } else if constexpr (std::is_same_v<Record, NamespaceLabel>) {
      piece.kind = PieceKind::kLabelString;
      piece.labelString = member;
    } else if constexpr (std::is_same_v<Record, Toleration>) {
      piece.kind = PieceKind::kTolerationString;
      piece.tolerationString = member;
    } else {
      static_assert(detail::kNever<Record>,
                    "only ConfigData, NamespaceLabel and Toleration are rendered");
    }
  }
  return piece;
}

/// A block piece: `body` once per label (kLabelBlock) or per toleration (kTolerationBlock).
constexpr Piece block(PieceKind kind, std::span<const Piece> body) {
  Piece piece;
  piece.kind = kind;
  piece.body = body;
  return piece;
}

}  // namespace pieces
