// Asking by key, over consoles of strings and answers files built in the test: what a refusal
// looks like at a terminal, how problems are named without one, the template's order, and the
// saved text read back.
#include "interview/ask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answers/answers_file.h"
#include "console/testing/memory_streams.h"
#include "interview/platforms.h"
#include "interview/questions.h"
#include "interview/steps.h"
#include "settings/settings.h"
#include "support/prompts.h"

namespace {

using test_support::printedPrompt;
using test_support::questionPrompt;

// Builds a scalar node. `line` defaults to 1, so a node made without one still names a line in any
// problem reported against it.
AnswerNode scalar(std::string text, int line = 1) {
  return {.kind = AnswerNode::Kind::kScalar, .text = std::move(text), .line = line};
}

// Copies the value node's line onto the entry before the node is moved, so a problem about the key
// and one about its value name the same line. The column is always 1.
AnswerEntry entry(std::string key, AnswerNode value) {
  const int line = value.line;
  return {.key = std::move(key), .line = line, .column = 1, .value = std::move(value)};
}

// A key with text on one line: the shorthand most cases use.
AnswerEntry entry(std::string key, std::string text, int line) {
  return entry(std::move(key), scalar(std::move(text), line));
}

// `line` is where the mapping starts; for a list item it is the line that problems about that item
// carry.
AnswerNode mapping(std::vector<AnswerEntry> entries, int line) {
  return {.kind = AnswerNode::Kind::kMapping, .entries = std::move(entries), .line = line};
}

AnswerNode sequence(std::vector<AnswerNode> items, int line) {
  return {.kind = AnswerNode::Kind::kSequence, .items = std::move(items), .line = line};
}

// Every expected problem starts with "a.yaml", the name given here. The file starts private, so
// exposedSecret() refuses nothing until a test clears isPrivate.
AnswersFile answersFile(std::vector<AnswerEntry> entries) {
  return {.name = "a.yaml",
          .directory = "/nonexistent",
          .isPrivate = true,
          .entries = std::move(entries)};
}

// A console over `input` whose two streams share one transcript.
struct Streams {
  // `out` and `err` append to the one `transcript`, so prompts, echoes and refusal messages sit in
  // the order an operator would see them. Both runs of a case can then be compared as whole
  // strings.
  explicit Streams(std::string input) : in(std::move(input)), out(&transcript), err(&transcript) {}
  std::string transcript;
  StringSource in;
  TranscriptSink out, err;
  Console console{in, out, err, nullptr, false};
};

using Step = void (*)(Asking, ConfigData&);

// "KEY", or "KEY[N].FIELD" for a field of an item.
std::string nameOf(const AskedQuestion& q) { return AnswerPath{q.key, q.item, q.field}.name(); }

// `reference` with each value echoed after its prompt, as a file's answer is shown: the prompts
// are found in order, each after the one before.
std::string withEcho(std::string reference,
                     const std::vector<std::pair<std::string, std::string>>& echoes) {
  // `from` moves past each prompt and its inserted echo, so the next prompt is looked for only
  // after it. Given "A?\nB?\n" and {("A?", "yes")}, "yes\n" goes in at offset 2, giving
  // "A?yes\n\nB?\n". A prompt that is not found records a failure, and the text is returned with
  // the remaining echoes left out.
  size_t from = 0;
  for (const auto& [prompt, value] : echoes) {
    size_t at = reference.find(prompt, from);
    if (at == std::string::npos) {
      ADD_FAILURE() << prompt << " not in\n" << reference;
      return reference;
    }
    from = at + prompt.size();
    reference.insert(from, value + "\n");
    from += value.size() + 1;
  }
  return reference;
}

// One step run twice: once with every answer typed, and once with the file's answers first and
// `typed` for whatever the file leaves or gets refused.
struct TerminalCase {
  const char* name;
  Step step;
  std::vector<AnswerEntry> file;
  // The answers typed, after the file's.
  std::string typed;
  // The same answers all typed, the file's first.
  std::string allTyped;
  // Each file answer's prompt and the value shown after it.
  std::vector<std::pair<std::string, std::string>> echoes;
};

// A refused file answer must leave the transcript as if its text had been typed. The only
// difference is the echo printed after each prompt the file answered, which withEcho() adds to the
// fully typed run.
TEST(AskAtATerminal, ARefusedFileAnswerIsShownRefusedAndAskedAgainAsIfTyped) {
  // The three lines typed once the registry type is corrected to ecr. They are the same in both
  // runs, so the questions that follow ecr are answered alike.
  const std::string ecr = "123456789012.dkr.ecr.us-east-1." +
                          std::string(settings::awsServiceDomain) +
                          "\narn:aws:iam::123456789012:role/ecr-pull\nus-east-1\n";
  // In the first case the file's XL is refused and "s" is typed; typing "yes", "XL", "s" gives the
  // same transcript. In the last case "maybe" is refused, "y" fixes it, and controller-size,
  // missing from the file, is asked and answered "m".
  const TerminalCase cases[] = {
      {"GKE size, blanks inside its loop",
       [](Asking asking, ConfigData& data) { askHAAndSize(asking, kGKEPlatform, data); },
       {entry("high-availability", "yes", 1), entry("controller-size", "XL", 2)},
       "s\n",
       "yes\nXL\ns\n",
       {{printedPrompt(kGKEPlatform, keys::kHighAvailability), "yes"},
        {printedPrompt(kGKEPlatform, keys::kControllerSize), "XL"}}},
      {"EKS registry type, no blank after its refusal",
       [](Asking asking, ConfigData& data) { askCustomRegistry(asking, kEKSPlatform, data); },
       {entry("custom-registry", "yes", 1), entry("registry-type", "Quay", 2)},
       "ecr\n" + ecr,
       "yes\nQuay\necr\n" + ecr,
       {{printedPrompt(kEKSPlatform, keys::kCustomRegistry), "yes"},
        {printedPrompt(kEKSPlatform, keys::kRegistryType), "Quay"}}},
      {"GKE registry type, a blank after its refusal",
       [](Asking asking, ConfigData& data) { askCustomRegistry(asking, kGKEPlatform, data); },
       {entry("custom-registry", "yes", 1), entry("registry-type", "docker", 2)},
       "ecr\n" + ecr,
       "yes\ndocker\necr\n" + ecr,
       {{printedPrompt(kGKEPlatform, keys::kCustomRegistry), "yes"},
        {printedPrompt(kGKEPlatform, keys::kRegistryType), "docker"}}},
      {"air-gapped toleration operator, blanks around it",
       [](Asking asking, ConfigData& data) { askPodTolerations(asking, kBaremetalPlatform, data); },
       {entry("enable-pod-tolerations", "yes", 1),
        entry("pod-tolerations",
              sequence({mapping({entry("key", "k", 3), entry("operator", "exists", 4),
                                 entry("value", "v", 5), entry("effect", "NoSchedule", 6)},
                                3)},
                       2))},
       "Exists\n",
       "yes\n1\nk\nexists\nExists\nv\nNoSchedule\n",
       {{printedPrompt(kBaremetalPlatform, keys::kEnablePodTolerations), "yes"},
        {printedPrompt(kBaremetalPlatform, keys::kPodTolerations), "1"},
        {printedPrompt(kBaremetalPlatform, keys::kPodTolerations, "key"), "k"},
        {printedPrompt(kBaremetalPlatform, keys::kPodTolerations, "operator"), "exists"},
        {printedPrompt(kBaremetalPlatform, keys::kPodTolerations, "value"), "v"},
        {printedPrompt(kBaremetalPlatform, keys::kPodTolerations, "effect"), "NoSchedule"}}},
      {"a yes/no refused, then a missing one asked",
       [](Asking asking, ConfigData& data) { askHAAndSize(asking, kEKSPlatform, data); },
       {entry("high-availability", "maybe", 1)},
       "y\nm\n",
       "maybe\ny\nm\n",
       {{printedPrompt(kEKSPlatform, keys::kHighAvailability), "maybe"}}},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Streams typed(c.allTyped);
    ConfigData expected;
    // A console converts to an Asking without a book, so ask() calls each prompt routine directly.
    // This gives the expected transcript and data.
    c.step(typed.console, expected);

    AnswersFile file = answersFile(c.file);
    // `atTerminal` is true, so whatever the file lacks or refuses is asked on the run's console
    // rather than recorded as a problem.
    AnswerBook book(file, true);
    Streams run(c.typed);
    ConfigData data;
    c.step(Asking(run.console, book), data);
    EXPECT_EQ(run.transcript, withEcho(typed.transcript, c.echoes));
    // Only the fields these steps set are compared. For tolerations only the item count is
    // checked, not the items themselves.
    EXPECT_EQ(data.Size, expected.Size);
    EXPECT_EQ(data.RegistryType, expected.RegistryType);
    EXPECT_EQ(data.Tolerations.size(), expected.Tolerations.size());
    // At a terminal a refusal is asked again, so nothing is left recorded as a problem.
    EXPECT_EQ(book.problems(), std::vector<std::string>{});
    // Every typed answer must be read. A book that skipped a question it should have asked would
    // leave input behind.
    EXPECT_TRUE(run.in.consumed() == c.typed.size()) << "typed answers left unread";
  }
}

struct ProblemCase {
  const char* name;
  Step step;
  std::vector<AnswerEntry> file;
  std::vector<std::string> problems;
};

TEST(AskWithoutATerminal, ProblemsAreNamedByKeyItemAndField) {
  // The lambdas fit each interview entry point to the Step signature. eksStart runs the whole EKS
  // interview and replaces `data` with its result.
  auto labels = [](Asking asking, ConfigData& data) { askNamespaceLabels(asking, data); };
  auto opening = [](Asking asking, ConfigData& data) {
    askOpening(asking, {"out", "u@example.com", "p", true}, data);
  };
  auto eksStart = [](Asking asking, ConfigData& data) {
    TrustStore trust;
    data = kEKSPlatform.interview(asking, {"out", "u@example.com", "p", false}, trust);
  };
  const std::string kKeyPrompt = questionPrompt(kEKSPlatform, keys::kNamespaceLabels, "key");
  const std::string kValuePrompt = questionPrompt(kEKSPlatform, keys::kNamespaceLabels, "value");
  // In the first case, item 2 being a scalar is reported at the list's line before item 1's
  // missing value. In the third case the list-shape problem is followed by missing lines for item
  // 1's key and value, so one item is still walked. A missing field names no line, only "a.yaml:
  // KEY[N].FIELD".
  const ProblemCase cases[] = {
      {"an item's field missing, another item not a mapping",
       labels,
       {entry("enable-namespace-labels", "yes", 1),
        entry("namespace-labels",
              sequence({mapping({entry("key", "team", 3)}, 3), scalar("x", 4)}, 2))},
       {"a.yaml:2: namespace-labels: a list expected: one mapping per item",
        "a.yaml: namespace-labels[1].value: missing: " + kValuePrompt}},
      {"a field refused by its routine",
       labels,
       {entry("enable-namespace-labels", "yes", 1),
        entry("namespace-labels",
              sequence({mapping({entry("key", "", 3), entry("value", "a b", 4)}, 3)}, 2))},
       {"a.yaml:3: namespace-labels[1].key: This field cannot be empty. Please provide a value.",
        "a.yaml:4: namespace-labels[1].value: one word expected, without white space"}},
      {"a list given as text",
       labels,
       {entry("enable-namespace-labels", "yes", 1), entry("namespace-labels", "2", 2)},
       {"a.yaml:2: namespace-labels: a list expected: one mapping per item",
        "a.yaml: namespace-labels[1].key: missing: " + kKeyPrompt,
        "a.yaml: namespace-labels[1].value: missing: " + kValuePrompt}},
      {"text given as a mapping or a list; a secret's reference that cannot be read",
       opening,
       {entry("fqdn", sequence({scalar("ctl.example.com", 2)}, 2)),
        entry("super-user-name", mapping({entry("file", "name.txt", 3)}, 3)),
        entry("super-user-password", mapping({entry("env", "SETUPSMITH_TEST_UNSET", 4)}, 4))},
       {"a.yaml:2: fqdn: text expected, not a list",
        "a.yaml:3: super-user-name: text expected, not a mapping",
        "a.yaml:4: super-user-password: "}},
      {"a line break in a one-line answer",
       eksStart,
       {entry("fqdn", "ctl.example.com", 1), entry("efs-filesystem-id", "fs-0123abcd", 2),
        entry("efs-role-arn", "arn:aws:iam::123456789012:role/efs-csi", 3),
        entry("eks-cluster-name", "prod", 4),
        entry("load-balancer-role-arn", "arn:aws:iam::123456789012:role/lb", 5),
        entry("load-balancer-subnet-ids", "subnet-0a1b2c3d,\nsubnet-11112222", 6),
        entry("advanced-configuration", "no", 7)},
       {"a.yaml:6: load-balancer-subnet-ids: one line expected"}},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnswersFile file = answersFile(c.file);
    AnswerBook book(file, false);
    // Without a terminal nothing may be read. The check after the step requires that not one byte
    // of this input is consumed.
    Streams run("never read\n");
    ConfigData data;
    c.step(Asking(run.console, book), data);
    // Counts are asserted first so the loop cannot index past either list. Each line is then
    // matched as a prefix, since some problems carry further text. For example,
    // super-user-password's expected line stops at "super-user-password: ".
    ASSERT_EQ(book.problems().size(), c.problems.size()) << testing::PrintToString(book.problems());
    for (size_t i = 0; i < c.problems.size(); ++i) {
      EXPECT_TRUE(book.problems()[i].starts_with(c.problems[i])) << book.problems()[i];
    }
    EXPECT_EQ(run.in.consumed(), 0u);
  }
}

// The known questions come from a template walk of pod tolerations alone. So
// enable-pod-tolerations, pod-tolerations and its item field "key" pass, while the near-miss key
// and field each get one suggestion.
TEST(AskBeforeTheFirstQuestion, UnknownKeysAndFieldsWithSuggestions) {
  std::vector<AskedQuestion> known = templateQuestions([](Asking asking) {
    ConfigData data;
    askPodTolerations(asking, kEKSPlatform, data);
  });
  AnswersFile file = answersFile(
      {entry("enable-pod-tolerations", "yes", 1), entry("pod-toleration", "x", 2),
       entry("pod-tolerations",
             sequence({mapping({entry("efect", "NoSchedule", 4), entry("key", "k", 5)}, 4)}, 3))});
  EXPECT_EQ(unknownKeys(file, known),
            (std::vector<std::string>{
                "a.yaml:2: pod-toleration: unknown key; did you mean pod-tolerations?",
                "a.yaml:4: pod-tolerations[1].efect: unknown key; did you mean effect?"}));
}

TEST(AskBeforeTheFirstQuestion, APlainSecretIsRefusedOnlyInAFileOthersCanRead) {
  AnswersFile file =
      answersFile({entry("fqdn", "ctl.example.com", 1), entry("opensearch-password", "", 2),
                   entry("private-key", "LS0t", 3)});
  EXPECT_EQ(exposedSecret(file), "");
  file.isPrivate = false;
  EXPECT_TRUE(
      exposedSecret(file).starts_with("a.yaml:3: private-key: a secret written as a "
                                      "plain value in a file other users can read"))
      << exposedSecret(file);
  file.entries[2] = entry("private-key", mapping({entry("file", "key.pem", 3)}, 3));
  EXPECT_EQ(exposedSecret(file), "");
}

// The merged template must place each alternate walk's questions after the branch they follow,
// e.g. the ECR questions before the JFrog ones. It must list every name once, give every question
// a prompt, and carry the defaults Enter would give.
TEST(Template, OrdersTheBranchesOneAfterTheOtherWithTheirDefaults) {
  std::vector<AskedQuestion> questions = templateQuestions([](Asking asking) {
    TrustStore trust;
    kEKSPlatform.interview(asking, {"out", "u@example.com", "p", true}, trust);
  });
  std::vector<std::string> keys;
  for (const AskedQuestion& q : questions) keys.push_back(nameOf(q));
  // The index of `key` in the merged list, used to compare positions.
  auto at = [&](std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) - keys.begin();
  };
  EXPECT_LT(at("ecr-region"), at("jfrog-endpoint"));
  EXPECT_LT(at("jfrog-password"), at("external-database"));
  EXPECT_LT(at("acm-arn"), at("certificate"));
  EXPECT_LT(at("private-key"), at("opensearch"));
  // An item's fields stay together in their asked order: effect comes right after value, not after
  // other questions.
  EXPECT_EQ(at("pod-tolerations[1].effect"), at("pod-tolerations[1].value") + 1);
  for (const AskedQuestion& q : questions) {
    EXPECT_EQ(std::count(keys.begin(), keys.end(), nameOf(q)), 1) << nameOf(q);
    EXPECT_FALSE(q.prompt.empty()) << nameOf(q);
  }
  // The template records defaults: S for the size and a count of 1 for the list. fqdn has no value
  // to write.
  EXPECT_EQ(questions[at("controller-size")].value, "S");
  EXPECT_EQ(questions[at("pod-tolerations")].value, "1");
  EXPECT_EQ(questions[at("fqdn")].value, std::nullopt);
}

// The 11 asked questions read back as 7 entries, since namespace-labels and its four item fields
// make one list of two items. Text such as "0123", "#blue" and "null" must come back as that same
// text.
TEST(AnswersText, ReadsBackAsTheAnswersGiven) {
  auto asked = [](std::string key, int item, std::string field, std::optional<std::string> value,
                  std::string reference = "") {
    return AskedQuestion{std::move(key),      item, std::move(field), "Prompt :", std::move(value),
                         std::move(reference)};
  };
  const std::vector<AskedQuestion> given = {
      asked("fqdn", 0, "", "ctl.example.com"),
      asked("eks-cluster-name", 0, "", "0123"),
      asked("advanced-configuration", 0, "", "yes"),
      asked("load-balancer-subnet-ids", 0, "", "subnet-0a1b2c3d,subnet-11112222"),
      asked("super-user-password", 0, "", std::nullopt),
      asked("private-key", 0, "", std::nullopt, "{file: \"/keys/k.pem\"}"),
      asked("namespace-labels", 0, "", "2"),
      asked("namespace-labels", 1, "key", "team"),
      asked("namespace-labels", 1, "value", "#blue"),
      asked("namespace-labels", 2, "key", "tier"),
      asked("namespace-labels", 2, "value", "null"),
  };
  std::string text = answersText(given);
  std::vector<AnswerEntry> entries;
  AnswersOutcome parsed = parseAnswers(text, &entries);
  ASSERT_TRUE(parsed.ok()) << parsed.error->line << ": " << parsed.error->text << "\n" << text;
  ASSERT_EQ(entries.size(), 7u) << text;
  EXPECT_EQ(entries[0].value.text, "ctl.example.com");
  EXPECT_EQ(entries[1].value.text, "0123");
  EXPECT_EQ(entries[2].value.text, "yes");
  EXPECT_EQ(entries[3].value.text, "subnet-0a1b2c3d,subnet-11112222");
  // A secret with no value and no reference is written as an empty scalar; its comment is checked
  // at the end.
  EXPECT_EQ(entries[4].value.kind, AnswerNode::Kind::kScalar);
  EXPECT_EQ(entries[4].value.text, "");
  // A secret's reference is written back as a mapping, so the file read again still names the key
  // file rather than its contents.
  ASSERT_EQ(entries[5].value.kind, AnswerNode::Kind::kMapping);
  EXPECT_EQ(entries[5].value.entries[0].value.text, "/keys/k.pem");
  ASSERT_EQ(entries[6].value.items.size(), 2u);
  // Index 1 of an item's entries is its value field, since fields are written in the order asked:
  // key, then value.
  EXPECT_EQ(entries[6].value.items[0].entries[1].value.text, "#blue");
  EXPECT_EQ(entries[6].value.items[1].entries[1].value.text, "null");
  EXPECT_NE(text.find("# left empty, it is asked at a terminal"), std::string::npos) << text;
}

}  // namespace
