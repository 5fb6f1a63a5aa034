// YAML-safe rendering, as a property: one arbitrary string put into every string position of a
// layout (between the layout's quotes, as a whole bare value, as a mapping key) must read back
// with yaml-cpp as exactly that string, and leave the rest of the document as it was.
//
// The layout holds each kind of position in the contexts the real layouts put it in (after a
// key, before a comment, in a list item, as a label key) and stays small: yaml-cpp reads a real
// document far too slowly for millions of runs. The positions are not listed twice: the layout is
// first rendered with a distinct marker in every string, and the document read from that is the
// expectation, each marker standing for the input. The two documents are then walked side by side.
//
// Input: the string.
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "document/config_data.h"
#include "document/layouts.h"
#include "document/pieces.h"
#include "document/render.h"
#include "text/utf8.h"

namespace {

using pieces::block;
using pieces::field;
using pieces::Placement;
using pieces::text;

const Piece kLabelLine[] = {text("    "), field<Placement::kKey>(&NamespaceLabel::Key), text(": "),
                            field<Placement::kBare>(&NamespaceLabel::Value), text("\n")};

const Piece kTolerationLines[] = {
    text("    - key: \""), field<Placement::kQuoted>(&Toleration::Key),
    text("\"\n      effect: \""), field<Placement::kQuoted>(&Toleration::Effect), text("\"\n")};

const Piece kPieces[] = {
    text("kind: InitConfiguration\nspec:\n  quoted: \""),
    field<Placement::kQuoted>(&ConfigData::Size),
    text("\"   #a comment after the quotes\n  bare: "),
    field<Placement::kBare>(&ConfigData::StarDomain),
    text("\n  both: \""),
    field<Placement::kQuoted>(&ConfigData::SuperUserName),
    text("\"\n  again: "),
    field<Placement::kBare>(&ConfigData::SuperUserName),
    text("\n  around: \"aps-workspaces."),
    field<Placement::kQuoted>(&ConfigData::AMPWorkSpaceID),
    text(".example.com\"\n  namespace_labels:\n    Owner: Vemox\n"),
    block(PieceKind::kLabelBlock, kLabelLine),
    text("  tolerations:\n"),
    block(PieceKind::kTolerationBlock, kTolerationLines),
    text("  repo:\n    archive-directory: "),
    field<Placement::kBare>(&ConfigData::ArchiveDirectory),
    text("\n    unarchive-path: /tmp\n"),
};

const Layout kLayout = {"fuzz layout", kPieces};

// Fills every string the layout inserts with what `value` gives for it, asked once per string.
template <typename Value>
ConfigData record(Value value) {
  ConfigData data;
  for (std::string ConfigData::*member :
       {&ConfigData::Size, &ConfigData::StarDomain, &ConfigData::SuperUserName,
        &ConfigData::AMPWorkSpaceID, &ConfigData::ArchiveDirectory}) {
    data.*member = value();
  }
  std::string key = value(), labelValue = value(), otherValue = value();
  data.NamespaceLabels = {{key, labelValue}, {"after", otherValue}};
  data.PodTolerationsEnabled = true;
  std::string tolerationKey = value(), effect = value();
  data.Tolerations = {{tolerationKey, "Exists", "", effect}};
  return data;
}

// Markers are plain scalars of a fixed width, so none holds another.
std::string marker(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "zqm%04dqz", number);
  return text;
}

constexpr size_t kMarkerWidth = 9;

// The scalar yaml-cpp reads for `typed`: a byte that is not part of valid UTF-8 is written as the
// escape \xNN, which YAML reads as the character U+00NN.
std::string readBackOf(std::string_view typed) {
  std::string out;
  while (!typed.empty()) {
    DecodedChar c = decodeUTF8(typed);
    if (c.valid) {
      out.append(typed.substr(0, c.width));
    } else {
      appendUTF8(&out, static_cast<unsigned char>(typed[0]));
    }
    typed.remove_prefix(c.width);
  }
  return out;
}

// `text` with every marker replaced by `value`; `*replaced` tells whether there was one.
std::string substitute(const std::string& text, const std::string& value, bool* replaced) {
  std::string out;
  *replaced = false;
  size_t i = 0;
  while (i < text.size()) {
    size_t at = text.find("zqm", i);
    if (at == std::string::npos || at + kMarkerWidth > text.size() ||
        text.compare(at + kMarkerWidth - 2, 2, "qz") != 0) {
      out.append(text, i, std::string::npos);
      break;
    }
    out.append(text, i, at - i);
    out += value;
    *replaced = true;
    i = at + kMarkerWidth;
  }
  return out;
}

void fail(const char* what, const std::string& expected, const std::string& read) {
  std::fprintf(stderr, "%s\nexpected: [%s]\nread:     [%s]\n", what, expected.c_str(),
               read.c_str());
  std::abort();
}

// Walks the expectation and the document read together.
void compare(const YAML::Node& expected, const YAML::Node& read, const std::string& value) {
  if (expected.Type() != read.Type()) fail("node kinds differ", YAML::Dump(expected), "");
  switch (expected.Type()) {
    case YAML::NodeType::Scalar: {
      bool replaced;
      std::string want = substitute(expected.Scalar(), value, &replaced);
      if (read.Scalar() != want) fail("scalar differs", want, read.Scalar());
      if (replaced && read.Tag() == "?") {
        // A plain scalar that a typed reader takes for a boolean or a number is not a string.
        bool flag;
        double number;
        if (YAML::convert<bool>::decode(read, flag)) fail("plain boolean", want, read.Scalar());
        if (YAML::convert<double>::decode(read, number)) fail("plain number", want, read.Scalar());
      }
      return;
    }
    case YAML::NodeType::Sequence:
      if (expected.size() != read.size()) fail("sequence lengths differ", "", "");
      for (size_t i = 0; i < expected.size(); ++i) compare(expected[i], read[i], value);
      return;
    case YAML::NodeType::Map: {
      if (expected.size() != read.size()) fail("mapping sizes differ", "", "");
      auto e = expected.begin();
      auto r = read.begin();
      for (; e != expected.end(); ++e, ++r) {
        compare(e->first, r->first, value);
        compare(e->second, r->second, value);
      }
      return;
    }
    default:
      return;
  }
}

const YAML::Node& expectation() {
  static const YAML::Node document = [] {
    int number = 0;
    return YAML::Load(renderDocument(record([&] { return marker(number++); }), kLayout));
  }();
  return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string typed(reinterpret_cast<const char*>(data), size);
  std::string text = renderDocument(record([&] { return typed; }), kLayout);
  YAML::Node read;
  try {
    read = YAML::Load(text);
  } catch (const YAML::Exception& e) {
    fail("the document does not parse", e.what(), text);
  }
  compare(expectation(), read, readBackOf(typed));
  return 0;
}
