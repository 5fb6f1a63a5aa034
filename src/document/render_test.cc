/*
 * Checks renderDocument against the three compiled layouts: whole golden files byte for byte,
 * single sections cut out with linesBetween, typed reading with yaml-cpp, values that would change
 * the document's structure or type, invalid UTF-8, overlong keys and the streaming sink. Records
 * come from minimalRecord and fullRecord, and kGoldens pairs each layout with both of them. The
 * helper `at` walks nested keys for the parsing tests, and hostileRecord puts one value into every
 * string a layout inserts. Each test builds its own record, so the tests need no order.
 */
#include "document/render.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>
#include <vector>

#include "document/layouts.h"
#include "document/test_records.h"
#include "settings/settings.h"
#include "support/golden.h"

namespace {

// One golden file: the layout, whether fullRecord or minimalRecord renders it, and the file name
// under DOCUMENT_TESTDATA.
struct Golden {
  const Layout* layout;
  bool full;
  const char* file;
};

// Every layout appears twice, once per record. Both golden tests walk this table, so an added
// entry is checked both byte for byte and by parsing.
const Golden kGoldens[] = {
    {&eksLayout, false, "eks_minimal.yaml"},       {&eksLayout, true, "eks_full.yaml"},
    {&gkeLayout, false, "gke_minimal.yaml"},       {&gkeLayout, true, "gke_full.yaml"},
    {&airgapLayout, false, "airgap_minimal.yaml"}, {&airgapLayout, true, "airgap_full.yaml"},
};

// The minimal record's argument is false only for the air-gapped layout. The ha expectation in
// GoldenDocumentsParseWithTheirTypes follows this choice, so both must change together.
ConfigData goldenRecord(const Golden& golden) {
  return golden.full ? fullRecord() : minimalRecord(golden.layout != &airgapLayout);
}

// The lines of `text` from the one equal to `first` up to, not including, the one equal to `end`.
std::string linesBetween(const std::string& text, const std::string& first,
                         const std::string& end) {
  // Searching with a line feed on each side matches only a whole line, and never the first line of
  // the text. Example: in "x\nA\nb\nE\n", with first "A" and end "E", start is 1 and stop is 5, so
  // the result is "A\nb\n".
  size_t start = text.find("\n" + first + "\n");
  size_t stop = text.find("\n" + end + "\n", start + 1);
  // When start is npos, start + 1 wraps to 0, so the second search still runs. This check then
  // returns "<not found>", which fails the caller's comparison with a readable value.
  if (start == std::string::npos || stop == std::string::npos) return "<not found>";
  return text.substr(start + 1, stop - start);
}

TEST(RenderTest, GoldenDocumentsByteForByte) {
  for (const Golden& g : kGoldens) {
    // The comparison is against the file's exact bytes, so any change in whitespace, quoting or
    // order fails here.
    test_support::expectGolden(renderDocument(goldenRecord(g), *g.layout),
                               std::string(DOCUMENT_TESTDATA) + "/" + g.file);
  }
}

// The layout writes its own "Owner: Vemox" line first. A record label also named Owner follows it
// as a separate line instead of replacing it, and record labels keep the order they were given.
TEST(RenderTest, LabelLinesFollowOwnerInOrderAndAreNeverMerged) {
  ConfigData data = minimalRecord();
  data.NamespaceLabels = {{"Owner", "team-a"}, {"zone", "b"}};
  for (const Layout* layout : {&eksLayout, &gkeLayout, &airgapLayout}) {
    EXPECT_EQ(
        linesBetween(renderDocument(data, *layout), "  namespace_labels:", "  pod_tolerations:"),
        "  namespace_labels:\n    Owner: Vemox\n    Owner: team-a\n    zone: b\n")
        << layout->name;
  }
}

// When the switch is off, the block renders once with an empty placeholder, whatever the list
// holds, so its fields appear as quoted empty strings. When it is on, each entry renders, and an
// empty list leaves nothing under "tolerations:".
TEST(RenderTest, TolerationBlockFollowsTheSwitchNotTheList) {
  const RecordList<Toleration> two = {{"k1", "Equal", "v1", "NoSchedule"},
                                      {"k2", "Exists", "v2", "NoExecute"}};
  struct Case {
    bool enabled;
    RecordList<Toleration> list;
    std::string lines;
  } cases[] = {
      {false, two,
       "    - key: \"\"\n      operator: \"\"\n      value: \"\"\n      effect: \"\"\n"},
      {false, {}, "    - key: \"\"\n      operator: \"\"\n      value: \"\"\n      effect: \"\"\n"},
      {true, two,
       "    - key: \"k1\"\n      operator: \"Equal\"\n      value: \"v1\"\n"
       "      effect: \"NoSchedule\"\n"
       "    - key: \"k2\"\n      operator: \"Exists\"\n      value: \"v2\"\n"
       "      effect: \"NoExecute\"\n"},
      {true, {}, ""},
  };
  for (const Case& c : cases) {
    ConfigData data = minimalRecord();
    data.PodTolerationsEnabled = c.enabled;
    data.Tolerations = c.list;
    // These lines are layout text plus the PodTolerationsEnabled flag, so they are the same in
    // every case.
    std::string head = std::string("  pod_tolerations:\n    enable: ") +
                       (c.enabled ? "true" : "false") + "\n    tolerations:\n";
    for (const Layout* layout : {&eksLayout, &gkeLayout, &airgapLayout}) {
      EXPECT_EQ(linesBetween(renderDocument(data, *layout), "  pod_tolerations:", "  repo:"),
                head + c.lines)
          << layout->name << " enabled=" << c.enabled << " n=" << c.list.size();
    }
  }
}

// These are layout differences that no field can change. GKE always disables dns, fixes the blob
// bucket, leaves out the backup region and writes insecure: true, even when JfrogInsecure is
// false.
TEST(RenderTest, PlatformDifferencesTheRecordCannotReach) {
  ConfigData data = fullRecord();
  data.JfrogInsecure = false;
  data.TsdbBackupBucketRegion = "eu-north-1";
  std::string gke = renderDocument(data, gkeLayout);
  EXPECT_NE(gke.find("  dns:\n    enabled: false\n"), std::string::npos);
  EXPECT_NE(gke.find("global.engine_api_blob_bucket: \"engine-objects\"\n"), std::string::npos);
  EXPECT_EQ(gke.find("eu-north-1"), std::string::npos);
  EXPECT_NE(gke.find("        insecure: true\n"), std::string::npos);
  // Every air-gapped document has the same override-config section, whatever the record holds.
  std::string fixed = renderDocument(minimalRecord(false), airgapLayout);
  std::string filled = renderDocument(data, airgapLayout);
  // The sections are compared from "  override-config:" to the end of each document. A record as
  // different as the minimal one and the edited full one must still give the same text.
  EXPECT_EQ(filled.substr(filled.find("  override-config:")),
            fixed.substr(fixed.find("  override-config:")));
}

// Walks `keys` down from `root`. (Assigning one YAML::Node to another would overwrite the
// referenced node, hence reset.)
YAML::Node at(const YAML::Node& root, std::initializer_list<const char*> keys) {
  YAML::Node node = root;
  for (const char* key : keys) node.reset(node[key]);
  return node;
}

// Each golden document is parsed with yaml-cpp to show that fields are read with their intended
// types, not just written with the right bytes.
TEST(RenderTest, GoldenDocumentsParseWithTheirTypes) {
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.file);
    YAML::Node doc = YAML::Load(renderDocument(goldenRecord(g), *g.layout));
    YAML::Node spec = doc["spec"];
    // A plain scalar carries the tag "?", a quoted one "!".
    EXPECT_EQ(at(spec, {"deployment", "ha"}).Tag(), "?");
    // ha is a plain scalar that reads as a bool. It is true for every full record and for the
    // minimal records of EKS and GKE.
    EXPECT_EQ(at(spec, {"deployment", "ha"}).as<bool>(), g.full || g.layout != &airgapLayout);
    EXPECT_EQ(at(spec, {"deployment", "size"}).Tag(), "!");
    EXPECT_EQ(at(spec, {"deployment", "size"}).as<std::string>(), g.full ? "L" : "S");
    YAML::Node overrides = spec["override-config"];
    // This flag is inserted between the layout's quotes, so a reader gets the string "true" or
    // "false", not a bool.
    EXPECT_EQ(overrides["global.external_lb"].Tag(), "!");
    EXPECT_EQ(overrides["global.external_lb"].as<std::string>(),
              g.full && g.layout != &airgapLayout ? "true" : "false");
    // A plain integer in every golden; the value is 2 whatever the record holds.
    EXPECT_EQ(overrides["global.minReplicaCount"].Tag(), "?");
    EXPECT_EQ(overrides["global.minReplicaCount"].as<int64_t>(), 2);
    EXPECT_TRUE(at(spec, {"proxy", "port"}).IsNull());
    EXPECT_EQ(at(spec, {"repo", "archive-directory"}).as<std::string>(),
              g.full ? "/srv/cfg" : "/home/op");
    EXPECT_EQ(at(spec, {"namespace_labels", "Owner"}).as<std::string>(), "Vemox");
    // The count includes the layout's own Owner entry: one for the minimal record, three for the
    // full one.
    EXPECT_EQ(spec["namespace_labels"].size(), g.full ? 3u : 1u);
    EXPECT_EQ(at(spec, {"pod_tolerations", "tolerations"}).size(), g.full ? 2u : 1u);
    EXPECT_EQ(at(spec, {"app-config", "partner", "star-domain"}).as<std::string>(),
              "ctl.example.com");
  }
}

// Values that change a document's structure or type when written as they stand.
const std::vector<std::string> kHostile = {"say \"hi\"",
                                           "back\\slash",
                                           "a: b",
                                           "a #b",
                                           "true",
                                           "True",
                                           "yes",
                                           "No",
                                           "on",
                                           "OFF",
                                           "y",
                                           "null",
                                           "~",
                                           "1",
                                           "-7",
                                           "+1",
                                           "0x1F",
                                           "0o17",
                                           "0b101",
                                           "0777",
                                           "1_000",
                                           "1e3",
                                           "1.5",
                                           ".5",
                                           "-.inf",
                                           ".NaN",
                                           "1:20",
                                           "2001-12-14",
                                           "2001-12-14 21:59:43.10 -5",
                                           "<<",
                                           "=",
                                           "- item",
                                           "-",
                                           "? x",
                                           "?",
                                           ":",
                                           "[a]",
                                           "{a: 1}",
                                           "*ref",
                                           "&anchor",
                                           "!tag",
                                           "|",
                                           ">",
                                           "'q'",
                                           "%x",
                                           "@x",
                                           "`x`",
                                           "#x",
                                           " lead",
                                           "trail ",
                                           "tab\there",
                                           "line\nbreak",
                                           "cr\rhere",
                                           std::string("nul\0byte", 8),
                                           "bell\a",
                                           "del\x7f",
                                           "nel\xc2\x85",
                                           "ls\xe2\x80\xa8",
                                           "\xef\xbb\xbf"
                                           "bom",
                                           "end:",
                                           "a,b",
                                           "ünïcödé ☃",
                                           "",
                                           "---",
                                           "...",
                                           "x\xf0\x9f\x98\x80"};

// Every string a layout inserts, set to `value`.
ConfigData hostileRecord(const Layout& layout, const std::string& value) {
  // Only top-level kString pieces are filled here; strings inside blocks come from the labels and
  // tolerations set below.
  ConfigData data;
  for (const Piece& piece : layout.pieces) {
    if (piece.kind == PieceKind::kString) data.*piece.string = value;
  }
  // The second label, with the fixed key "after", shows whether a hostile first entry spilled into
  // the entry after it.
  data.NamespaceLabels = {{value, value}, {"after", value}};
  // With the switch on, the toleration list itself is rendered, not the empty placeholder.
  data.PodTolerationsEnabled = true;
  data.Tolerations = {{value, value, value, value}};
  return data;
}

// Checks that the scalar at `node` reads back as exactly `typed`, and as a string: a plain
// scalar that yaml-cpp could also take for a null, a boolean or a number would be a different
// value to a typed reader.
void expectString(const YAML::Node& node, const std::string& typed, const std::string& where) {
  // A missing path gives an undefined node, so this fails before the value is compared.
  ASSERT_TRUE(node.IsDefined()) << where;
  ASSERT_TRUE(node.IsScalar()) << where;
  EXPECT_EQ(node.Scalar(), typed) << where;
  // Quoted scalars are skipped because their tag already makes them strings. A plain one must not
  // decode as a bool or a number. For example, "yes" written bare would decode as true.
  if (node.Tag() == "?") {
    bool flag;
    double number;
    EXPECT_FALSE(YAML::convert<bool>::decode(node, flag)) << where;
    EXPECT_FALSE(YAML::convert<double>::decode(node, number)) << where;
  }
}

// Every hostile value is tried in every layout. ASSERT_NO_THROW stops at the first document
// yaml-cpp cannot parse and prints its text.
TEST(RenderTest, HostileValuesReadBackAsTyped) {
  for (const Layout* layout : {&eksLayout, &gkeLayout, &airgapLayout}) {
    for (const std::string& value : kHostile) {
      std::string where = std::string(layout->name) + " value [" + value + "]";
      std::string text = renderDocument(hostileRecord(*layout, value), *layout);
      YAML::Node doc;
      ASSERT_NO_THROW(doc = YAML::Load(text)) << where << "\n" << text;
      YAML::Node spec = doc["spec"];
      expectString(at(spec, {"deployment", "size"}), value, where + " size");
      expectString(at(spec, {"repo", "archive-directory"}), value, where + " archive-directory");
      expectString(at(spec, {"app-config", "partner", "star-domain"}), value, where + " domain");
      expectString(at(spec, {"app-config", "partner", "help-desk-email"}), value, where + " mail");
      expectString(at(spec, {"app-config", "super-user", "password"}), value, where + " password");

      YAML::Node labels = spec["namespace_labels"];
      std::vector<std::pair<std::string, std::string>> read;
      // Pairs are collected in document order, so a lost, merged or reordered label fails the
      // comparison below.
      for (const auto& label : labels) {
        read.emplace_back(label.first.Scalar(), label.second.Scalar());
        // Each scalar is compared with itself here, so only the string check applies; the values
        // themselves are checked through read against typed.
        expectString(label.first, label.first.Scalar(), where + " label key");
        expectString(label.second, label.second.Scalar(), where + " label value");
      }
      std::vector<std::pair<std::string, std::string>> typed = {
          {"Owner", "Vemox"}, {value, value}, {"after", value}};
      EXPECT_EQ(read, typed) << where;

      // One toleration was given, so element 0 holds all four hostile fields.
      YAML::Node toleration = at(spec, {"pod_tolerations", "tolerations"})[0];
      for (const char* key : {"key", "operator", "value", "effect"}) {
        expectString(toleration[key], value, where + " toleration " + key);
      }
      if (layout == &eksLayout) {
        // In EKS the value sits between literal text inside one quoted string. The whole string
        // must read back exactly, with the value escaped in place.
        expectString(at(spec, {"monitoring", "integrations", "amp", "host"}),
                     "aps-workspaces." + value + "." + std::string(settings::awsServiceDomain),
                     where + " amp host");
        expectString(at(spec, {"override-config"})["global.lb_subnet_ids"], value,
                     where + " subnets");
      }
    }
  }
}

// Spaces inside a value, dots, slashes, underscores, plus signs and @ do not change a plain
// scalar's meaning, so appendScalar leaves these values unquoted.
TEST(RenderTest, OrdinaryBareValuesStayAsTheyAre) {
  ConfigData data = minimalRecord();
  data.ArchiveDirectory = "/srv/install files/v1.2";
  data.NamespaceLabels = {{"app.kubernetes.io/part-of", "vemox-ctl_01"}};
  data.StarDomain = "ctl-01.example.co.uk";
  data.SuperUserName = "first.last+ops@example.com";
  std::string gke = renderDocument(data, gkeLayout);
  // In the GKE layout, help-desk-email takes SuperUserName, so its line shows that field.
  for (const char* line : {"    archive-directory: /srv/install files/v1.2\n",
                           "    app.kubernetes.io/part-of: vemox-ctl_01\n",
                           "      star-domain: ctl-01.example.co.uk\n",
                           "      help-desk-email: first.last+ops@example.com\n"}) {
    EXPECT_NE(gke.find(line), std::string::npos) << line;
  }
}

// Each of these would read back as something else if written bare: "yes" as a bool, "" as null,
// "on" as a bool key, "a: b" as a mapping and " #b" as a comment. So each is double-quoted whole.
TEST(RenderTest, BareHostileValuesAreQuotedWhole) {
  ConfigData data = minimalRecord();
  data.StarDomain = "yes";
  data.SuperUserName = "";
  data.NamespaceLabels = {{"on", "a: b"}};
  data.ArchiveDirectory = "/srv/a #b";
  std::string gke = renderDocument(data, gkeLayout);
  for (const char* line :
       {"      star-domain: \"yes\"\n", "      help-desk-email: \"\"\n", "    \"on\": \"a: b\"\n",
        "    archive-directory: \"/srv/a #b\"\n", "      user: \"\"\n"}) {
    EXPECT_NE(gke.find(line), std::string::npos) << line;
  }
}

// A byte that is not part of valid UTF-8 is written as \xHH, and a reader takes that as the
// Latin-1 code point. For example, 0xFF reads back as U+00FF, encoded c3 bf.
TEST(RenderTest, InvalidUTF8BytesBecomeLatin1Escapes) {
  ConfigData data = minimalRecord();
  // 0xC3 is followed by '(' and not by a continuation byte, so it is escaped alone while '(' stays
  // as it is.
  data.Size = "a\xff\xc3(b";
  data.NamespaceLabels = {{"k\xfe", "v\xc0\xaf"}};
  std::string text = renderDocument(data, eksLayout);
  EXPECT_NE(text.find("    size: \"a\\xFF\\xC3(b\"\n"), std::string::npos);
  EXPECT_NE(text.find("    \"k\\xFE\": \"v\\xC0\\xAF\"\n"), std::string::npos);
  YAML::Node spec = YAML::Load(text)["spec"];
  EXPECT_EQ(at(spec, {"deployment", "size"}).Scalar(), "a\xc3\xbf\xc3\x83(b");
  EXPECT_EQ(at(spec, {"namespace_labels", "k\xc3\xbe"}).Scalar(), "v\xc3\x80\xc2\xaf");
}

// The 1500-byte key exceeds the 1024 limit and becomes "? key" with ": v1" on the next line at the
// same four-space indent. The key of exactly 1024 bytes is still within the limit and stays
// implicit.
TEST(RenderTest, OverlongLabelKeyIsWrittenAsExplicitKey) {
  ConfigData data = minimalRecord();
  std::string longKey(1500, 'k');
  std::string fits(1024, 'f');
  data.NamespaceLabels = {{longKey, "v1"}, {fits, "v2"}};
  std::string text = renderDocument(data, airgapLayout);
  EXPECT_NE(text.find("\n    ? " + longKey + "\n    : v1\n"), std::string::npos);
  EXPECT_NE(text.find("\n    " + fits + ": v2\n"), std::string::npos);
  YAML::Node labels = YAML::Load(text)["spec"]["namespace_labels"];
  EXPECT_EQ(labels[longKey].Scalar(), "v1");
  EXPECT_EQ(labels[fits].Scalar(), "v2");
}

TEST(RenderTest, SinkGetsTheSameDocumentInOrderAndCanStopIt) {
  ConfigData data = fullRecord();
  // 20000 labels and tolerations make the document far larger than the 64 KB chunk, so the sink is
  // called several times. Every 5000th key is over 1100 bytes, so explicit keys land between
  // flushes.
  for (int i = 0; i < 20000; ++i) {
    std::string n = std::to_string(i);
    data.NamespaceLabels.push_back({i % 5000 == 0 ? std::string(1100, 'k') + n : "k" + n, n});
    data.Tolerations.push_back({"t" + n, "Exists", "v" + n, "NoExecute"});
  }
  std::string whole = renderDocument(data, eksLayout);
  std::string streamed;
  size_t calls = 0;
  EXPECT_TRUE(renderDocument(data, eksLayout, [&](std::string_view part) {
    streamed += part;
    ++calls;
    return true;
  }));
  // Joining the parts must give the exact text of the non-streaming overload.
  EXPECT_EQ(streamed, whole);
  EXPECT_GT(calls, 1u) << "a large document goes out in parts";

  calls = 0;
  // The first flush gets false, sets stopped and ends the rendering, so no final call follows and
  // the result is false.
  EXPECT_FALSE(renderDocument(data, eksLayout, [&](std::string_view) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1u) << "nothing more after the sink said stop";
}

}  // namespace
