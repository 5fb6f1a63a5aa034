// The three document layouts, compiled at build time from layouts/*.yaml.in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "document/config_data.h"

/// What one piece of a compiled layout stands for.
enum class PieceKind : uint8_t {
  kText,              ///< `text`, copied as it stands.
  kFlag,              ///< The record's bool `flag`, as true or false.
  kString,            ///< The record's string `string`.
  kLabelString,       ///< `labelString` of the label being rendered (label block only).
  kTolerationString,  ///< `tolerationString` of the toleration being rendered (toleration block).
  kLabelBlock,        ///< `body` once per element of `NamespaceLabels`.
  kTolerationBlock,   ///< `body` once per element of `Tolerations` when `PodTolerationsEnabled`,
                      ///< else once for an empty placeholder toleration.
};

/// Where a string lands in the document, which decides how it must be written to read back as
/// typed.
enum class Position : uint8_t {
  kQuoted,  ///< Between double-quote characters of the layout.
  kBare,    ///< A whole plain value after "key: ".
  kKey,     ///< A whole plain mapping key at the start of its line, before ": ".
};

/// One piece of a compiled layout; only the members its `kind` names are set.
struct Piece {
  /// What the piece stands for.
  PieceKind kind = PieceKind::kText;
  /// Where a string piece lands.
  Position position = Position::kQuoted;
  /// The literal bytes of a kText piece.
  std::string_view text;
  /// The field of a kFlag piece.
  bool ConfigData::*flag = nullptr;
  /// The field of a kString piece.
  std::string ConfigData::*string = nullptr;
  /// The field of a kLabelString piece.
  std::string NamespaceLabel::*labelString = nullptr;
  /// The field of a kTolerationString piece.
  std::string Toleration::*tolerationString = nullptr;
  /// The lines repeated by a block piece.
  std::span<const Piece> body;
};

/// A document layout: the pieces that, rendered in order, make the whole document.
struct Layout {
  /// The template file it was compiled from, for messages and tests.
  std::string_view name;
  /// The pieces in document order.
  std::span<const Piece> pieces;
};

/// The EKS document (layouts/eks.yaml.in).
extern const Layout eksLayout;
/// The GKE document (layouts/gke.yaml.in).
extern const Layout gkeLayout;
/// The air-gapped document (layouts/airgap.yaml.in).
extern const Layout airgapLayout;
