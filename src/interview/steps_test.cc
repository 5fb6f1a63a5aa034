/*
 * Runs each shared interview step against a scripted console and checks two results: the record
 * the step fills and the exact transcript it prints for a given platform row. Each test builds a
 * Dialogue from newline-separated answers, calls one ask* step and then compares ConfigData fields
 * and the transcript. Prompts, standard output and standard error all land in one string.
 * Standard-error line feeds are marked "~", so a spacing line can be told apart from a plain line
 * feed. Expected transcripts are assembled from printedPrompt for each question key, plus the
 * literal refusals, the indentation and the docs placeholder that fillPlaceholders resolves.
 */
#include "interview/steps.h"

#include <gtest/gtest.h>

#include <string>

#include "console/testing/memory_streams.h"
#include "interview/platforms.h"
#include "interview/questions.h"
#include "settings/settings.h"
#include "support/golden.h"
#include "support/prompts.h"

namespace {

using test_support::fillPlaceholders;
// The expected transcripts spell out what surrounds each prompt (its indentation, the spacing
// lines, the refusals) and take the prompt itself from its question, named by key.
using test_support::printedPrompt;

// Collects standard error into the shared transcript with every line feed shown as "~", so that
// a transcript pins the stream of each spacing line as well as its place.
class MarkedSink : public ByteSink {
 public:
  explicit MarkedSink(std::string* transcript) : transcript_(transcript) {}
  // Appends byte by byte so that a line feed anywhere in a write gets its marker, not only one at
  // the end; every other byte is copied unchanged.
  void write(std::string_view bytes) override {
    for (char c : bytes) transcript_->append(c == '\n' ? "~\n" : std::string(1, c));
  }

 private:
  // Not owned: it points at the string held by the same Dialogue as this sink, so the string lives
  // as long as every write to it.
  std::string* transcript_;
};

// A console fed with `answers`, writing prompts and spacing lines to one transcript.
struct Dialogue {
  // Members are built in declaration order. The transcript comes first, so both sinks point at a
  // constructed string. The console comes last, so the streams it is handed already exist. With
  // colour on, the console can colour its messages, as the negative-count test shows.
  explicit Dialogue(std::string answers, bool colour = false)
      : in(std::move(answers)),
        out(&transcript),
        err(&transcript),
        console(in, out, err, nullptr, colour) {}
  // Shared by out and err, so the transcript keeps the two streams interleaved in the order they
  // were written.
  std::string transcript;
  // Serves `answers` one line at a time; once they run out the step ends with InputEnded, as the
  // huge-count test expects.
  StringSource in;
  // Standard output keeps plain line feeds, so a refusal ending in a bare line feed was written
  // here and is not a spacing line.
  TranscriptSink out;
  MarkedSink err;
  Console console;
};

// Expected transcripts name the documentation site as "@docsBaseURL@".
std::string expected(const std::string& text) { return fillPlaceholders(text); }

// With the fourth flag field false, only the FQDN is asked. The user name and password come from
// the flags, so the transcript holds a single prompt and its spacing line.
TEST(OpeningTest, FlagsSupplyTheSuperUserWithoutAQuestion) {
  Dialogue d("ctl.example.com\n");
  ConfigData data;
  askOpening(d.console, {"out", "ops@example.com", "S3cret pass", false}, data);
  EXPECT_EQ(d.transcript, printedPrompt(kBaremetalPlatform, keys::kFQDN) + "~\n");
  EXPECT_EQ(data.StarDomain, "ctl.example.com");
  EXPECT_EQ(data.SuperUserName, "ops@example.com");
  // The encoded form of the flags' "S3cret pass", the single base64 pass the header promises.
  EXPECT_EQ(data.SuperUserPassword, "UzBrusB9EGVyw8F=");
}

// With the fourth flag field true, the flags' user and password are ignored and both are asked.
TEST(OpeningTest, DashUAsksAndEncodesThePasswordLikeTheFlag) {
  // The password answer carries leading and trailing blanks yet yields the same encoding as the
  // flag's unpadded password, so the answer is trimmed before it is encoded.
  Dialogue d("ctl.example.com\nops@example.com\n  S3cret pass \n");
  ConfigData data;
  askOpening(d.console, {"out", "ignored@example.com", "ignored", true}, data);
  // The password prompt alone is followed by a plain line feed on standard output before its
  // spacing line, hence "\n~\n".
  EXPECT_EQ(d.transcript, printedPrompt(kBaremetalPlatform, keys::kFQDN) + "~\n" +
                              printedPrompt(kBaremetalPlatform, keys::kSuperUserName) + "~\n" +
                              printedPrompt(kBaremetalPlatform, keys::kSuperUserPassword) +
                              "\n~\n");
  EXPECT_EQ(data.SuperUserName, "ops@example.com");
  // The same password as given by --password in the test above, encoded once.
  EXPECT_EQ(data.SuperUserPassword, "UzBrusB9EGVyw8F=");
}

// This help line ends without the final period that docLink's default closing has. It is written
// to standard output, so no "~" follows it.
constexpr char kSizeRefusal[] =
    "Invalid size. Please enter 'S', 'M', or 'L'.\n"
    "Visit [@docsBaseURL@/selfhosted/setupsmith_parameters/#controller-size] for more info\n";

// One table row: `size` is the value expected in data.Size, and `transcript` builds what follows
// the HA prompt, because the size prompt's text differs per platform.
struct SizeCase {
  const char* name;
  // A reference to one of the global platform rows, which outlive the table.
  const Platform& platform;
  std::string answers;
  std::string size;
  // The transcript after the HA question's prompt, given the size question's.
  std::string (*transcript)(const std::string& sizePrompt);
};

// Every case answers yes to HA and then gives one or more sizes. On EKS and baremetal the refusal
// follows the size prompt directly and the prompt is reprinted without a spacing line. On GKE a
// spacing line follows every size answer, accepted or refused. An empty answer takes the row's
// default: S on EKS, M on GKE. The bytes in the fourth case form the character its name calls a
// long s, which upper-cases to S and is accepted.
TEST(HAAndSizeTest, AcceptsOneLetterInAnyCaseAndSpacesThePlatformsApart) {
  const SizeCase cases[] = {
      {"lower-case l", kEKSPlatform, "y\nl\n", "L",
       [](const std::string& size) { return "~\n" + size + "~\n"; }},
      {"two letters, then the default", kEKSPlatform, "y\nSM\n\n", "S",
       [](const std::string& size) { return "~\n" + size + kSizeRefusal + size + "~\n"; }},
      {"a word", kBaremetalPlatform, "y\nSmall\nm\n", "M",
       [](const std::string& size) { return "~\n" + size + kSizeRefusal + size + "~\n"; }},
      {"long s upper-cases to S", kBaremetalPlatform, "y\n\xC5\xBF\n", "S",
       [](const std::string& size) { return "~\n" + size + "~\n"; }},
      {"GKE default", kGKEPlatform, "y\n\n", "M",
       [](const std::string& size) { return "~\n" + size + "~\n"; }},
      {"GKE refusal", kGKEPlatform, "y\nXL\ns\n", "S",
       [](const std::string& size) {
         // GKE refuses "XL": the size prompt, a spacing line, the refusal, another spacing line,
         // then the prompt again, where "s" is accepted as S.
         return "~\n" + size + "~\n" + kSizeRefusal + "~\n" + size + "~\n";
       }},
  };
  for (const SizeCase& c : cases) {
    // Tags any failure with the case name, since all cases share one loop body.
    SCOPED_TRACE(c.name);
    Dialogue d(c.answers);
    ConfigData data;
    askHAAndSize(d.console, c.platform, data);
    EXPECT_TRUE(data.HA);
    EXPECT_EQ(data.Size, c.size);
    // expected() fills the docs placeholder in kSizeRefusal's help line before the comparison.
    EXPECT_EQ(d.transcript,
              expected(printedPrompt(c.platform, keys::kHighAvailability) +
                       c.transcript(printedPrompt(c.platform, keys::kControllerSize))));
  }
}

// Printed on standard output with no help line. Whether a spacing line follows it is what differs
// between the EKS and GKE tests below.
constexpr char kBadRegistryType[] = "Invalid registry type. Please enter 'ecr' or 'jfrog'.\n";

// On EKS, "Quay" is refused and the type prompt is reprinted at once. "ECR" is accepted and stored
// as "ecr". The endpoint, role ARN and region questions follow, each indented by two blanks.
TEST(CustomRegistryTest, UpperCaseECRIsStoredLowerAndEKSAsksAgainWithoutABlank) {
  // The endpoint is built from settings::awsServiceDomain, so the test follows whatever domain the
  // settings hold.
  Dialogue d("yes\nQuay\nECR\n123456789012.dkr.ecr.us-east-1." +
             std::string(settings::awsServiceDomain) +
             "\narn:aws:iam::123456789012:role/ecr-pull\nus-east-1\n");
  ConfigData data;
  askCustomRegistry(d.console, kEKSPlatform, data);
  EXPECT_TRUE(data.CustomRegistryEnabled);
  EXPECT_EQ(data.RegistryType, "ecr");
  EXPECT_EQ(data.ECREndpoint,
            "123456789012.dkr.ecr.us-east-1." + std::string(settings::awsServiceDomain));
  EXPECT_EQ(data.ECRroleArn, "arn:aws:iam::123456789012:role/ecr-pull");
  EXPECT_EQ(data.ECRRegion, "us-east-1");
  // Choosing ECR leaves the JFrog fields empty, as in a fresh record.
  EXPECT_EQ(data.JfrogEndpoint, "");
  const std::string type = printedPrompt(kEKSPlatform, keys::kRegistryType) + "~\n";
  EXPECT_EQ(d.transcript, printedPrompt(kEKSPlatform, keys::kCustomRegistry) + "~\n" + type +
                              kBadRegistryType + type + "  " +
                              printedPrompt(kEKSPlatform, keys::kECREndpoint) + "~\n  " +
                              printedPrompt(kEKSPlatform, keys::kECRRoleARN) + "~\n  " +
                              printedPrompt(kEKSPlatform, keys::kECRRegion) + "~\n");
}

// On GKE, the refused "docker" is followed by a spacing line before the type prompt returns. The
// mixed-case "JFrog" is stored in lower case.
TEST(CustomRegistryTest, GKEAsksAgainAfterABlankAndJFrogPasswordIsEncoded) {
  Dialogue d("yes\ndocker\nJFrog\nvemox.jfrog.io\njfuser\njfpass\n");
  ConfigData data;
  askCustomRegistry(d.console, kGKEPlatform, data);
  EXPECT_EQ(data.RegistryType, "jfrog");
  EXPECT_EQ(data.JfrogEndpoint, "vemox.jfrog.io");
  EXPECT_EQ(data.JfrogUserName, "jfuser");
  // The expected value is the base64 form of the "jfpass" answer, the same treatment the
  // super-user password gets.
  EXPECT_EQ(data.JfrogUserPassword, "amZwYXNz");
  EXPECT_EQ(data.ECREndpoint, "");
  const std::string type = printedPrompt(kGKEPlatform, keys::kRegistryType) + "~\n";
  // Like the super-user password, the JFrog password prompt ends with a plain line feed before its
  // spacing line.
  EXPECT_EQ(d.transcript, printedPrompt(kGKEPlatform, keys::kCustomRegistry) + "~\n" + type +
                              kBadRegistryType + "~\n" + type + "  " +
                              printedPrompt(kGKEPlatform, keys::kJfrogEndpoint) + "~\n  " +
                              printedPrompt(kGKEPlatform, keys::kJfrogUserName) + "~\n  " +
                              printedPrompt(kGKEPlatform, keys::kJfrogPassword) + "\n~\n");
}

// Declining stops after the gate: no type is asked and RegistryType stays empty.
TEST(CustomRegistryTest, DeclinedLeavesTheRegistryEmpty) {
  Dialogue d("no\n");
  ConfigData data;
  askCustomRegistry(d.console, kEKSPlatform, data);
  EXPECT_FALSE(data.CustomRegistryEnabled);
  EXPECT_EQ(data.RegistryType, "");
  EXPECT_EQ(d.transcript, printedPrompt(kEKSPlatform, keys::kCustomRegistry) + "~\n");
}

// The baremetal row asks about restore and, when it is wanted, the backup name, then the bucket
// and region, each indented by one blank. It asks no identity question, so BackupRoleARN stays
// empty.
TEST(BackupRestoreTest, AirgapAsksNoIdentityAndUsesItsOwnWording) {
  Dialogue d("yes\nyes\nbackup-7\nairgap-backups\nlocal-1\n");
  ConfigData data;
  askBackupRestore(d.console, kBaremetalPlatform, data);
  EXPECT_TRUE(data.BackupRestoreEnabled);
  EXPECT_TRUE(data.Restore);
  EXPECT_EQ(data.RestoreFolderName, "backup-7");
  EXPECT_EQ(data.BucketName, "airgap-backups");
  EXPECT_EQ(data.Region, "local-1");
  EXPECT_EQ(data.BackupRoleARN, "");
  EXPECT_EQ(d.transcript, printedPrompt(kBaremetalPlatform, keys::kBackupRestore) + "~\n " +
                              printedPrompt(kBaremetalPlatform, keys::kRestore) + "~\n " +
                              printedPrompt(kBaremetalPlatform, keys::kRestoreBackupName) + "~\n " +
                              printedPrompt(kBaremetalPlatform, keys::kBackupBucket) + "~\n " +
                              printedPrompt(kBaremetalPlatform, keys::kBackupRegion) + "~\n");
}

// With restore declined, no backup name is asked. The GKE identity question refuses an IAM role
// ARN and accepts an account under settings::gcpServiceAccountDomain, which is stored in
// BackupRoleARN.
TEST(BackupRestoreTest, GKEWithoutRestoreAsksForAServiceAccount) {
  const std::string account =
      "velero@my-project.iam." + std::string(settings::gcpServiceAccountDomain);
  Dialogue d("y\nn\nbucket\nus-central1\narn:aws:iam::123456789012:role/velero\n" + account + "\n");
  ConfigData data;
  askBackupRestore(d.console, kGKEPlatform, data);
  EXPECT_FALSE(data.Restore);
  EXPECT_EQ(data.RestoreFolderName, "");
  EXPECT_EQ(data.BackupRoleARN, account);
  // The refusal follows the identity prompt directly with no spacing line; only the accepted
  // answer gets one.
  const std::string identity = " " + printedPrompt(kGKEPlatform, keys::kBackupServiceAccount);
  EXPECT_EQ(d.transcript,
            expected(printedPrompt(kGKEPlatform, keys::kBackupRestore) + "~\n " +
                     printedPrompt(kGKEPlatform, keys::kRestore) + "~\n " +
                     printedPrompt(kGKEPlatform, keys::kBackupBucket) + "~\n " +
                     printedPrompt(kGKEPlatform, keys::kBackupRegion) + "~\n" + identity +
                     "Invalid GKE service account. Please enter a valid service account.\n"
                     "Visit [@docsBaseURL@/selfhosted/setupsmith_parameters/#backup-iam-role-arn] "
                     "for more info.\n" +
                     identity + "~\n"));
}

// On EKS too, a declined gate ends the step after its own spacing line.
TEST(BackupRestoreTest, DeclinedAsksNothingMore) {
  Dialogue d("no\n");
  ConfigData data;
  askBackupRestore(d.console, kEKSPlatform, data);
  EXPECT_FALSE(data.BackupRestoreEnabled);
  EXPECT_EQ(d.transcript, printedPrompt(kEKSPlatform, keys::kBackupRestore) + "~\n");
}

// GKE asks for the storage account key before the bucket and stores it verbatim. EKS skips that
// question and leaves GkeStorageAccountKey empty.
TEST(TsdbBackupTest, GKEAsksForTheStorageKeyFirstAndEKSNever) {
  // The gate, then `first` (if any) before the bucket's three questions.
  auto asked = [](const Platform& platform, const std::string& first) {
    // `first` already carries its own leading blank and spacing line, so the bucket prompt's
    // one-blank indent is added here.
    return printedPrompt(platform, keys::kTSDBBackup) + "~\n" + first + " " +
           printedPrompt(platform, keys::kTSDBBackupBucket) + "~\n " +
           printedPrompt(platform, keys::kTSDBBackupRegion) + "~\n " +
           printedPrompt(platform, keys::kTSDBBackupRoleARN) + "~\n";
  };

  Dialogue gke("yes\nc3RvcmFnZWtleQ==\ntsdb\nus-central1\narn:aws:iam::123456789012:role/tsdb\n");
  ConfigData gkeData;
  askTSDBBackup(gke.console, kGKEPlatform, gkeData);
  EXPECT_EQ(gkeData.GkeStorageAccountKey, "c3RvcmFnZWtleQ==");
  EXPECT_EQ(gkeData.TsdbBackupRoleARN, "arn:aws:iam::123456789012:role/tsdb");
  EXPECT_EQ(
      gke.transcript,
      asked(kGKEPlatform, " " + printedPrompt(kGKEPlatform, keys::kStorageAccountKey) + "~\n"));

  Dialogue eks("yes\ntsdb\nus-east-1\narn:aws:iam::123456789012:role/tsdb\n");
  ConfigData eksData;
  askTSDBBackup(eks.console, kEKSPlatform, eksData);
  EXPECT_TRUE(eksData.TsdbBackupEnabled);
  EXPECT_EQ(eksData.GkeStorageAccountKey, "");
  EXPECT_EQ(eksData.TsdbBackupBucket, "tsdb");
  EXPECT_EQ(eksData.TsdbBackupBucketRegion, "us-east-1");
  EXPECT_EQ(eks.transcript, asked(kEKSPlatform, ""));
}

// The namespace labels' questions as printed, alike on every platform: the gate with its spacing
// line, the count, and an item's key and value with no spacing line between them.
struct LabelPrompts {
  // The initializers use the EKS row because the labels' wording is the same on every platform.
  std::string gate = printedPrompt(kEKSPlatform, keys::kEnableNamespaceLabels) + "~\n";
  std::string count = " " + printedPrompt(kEKSPlatform, keys::kNamespaceLabels);
  // The key prompt is followed directly by the value prompt with no spacing line; only the value
  // gets one. Both are indented by two blanks.
  std::string pair = "  " + printedPrompt(kEKSPlatform, keys::kNamespaceLabels, "key") + "  " +
                     printedPrompt(kEKSPlatform, keys::kNamespaceLabels, "value") + "~\n";
};

// After the count's spacing line, each item starts with a numbered heading counting from 1,
// printed on standard output.
TEST(NamespaceLabelsTest, TwoLabelsAreNumberedWithNoBlankBetweenKeyAndValue) {
  Dialogue d("yes\n2\nteam\nblue\ntier\ngold\n");
  ConfigData data;
  askNamespaceLabels(d.console, data);
  ASSERT_EQ(data.NamespaceLabels.size(), 2u);
  EXPECT_EQ(data.NamespaceLabels[0].Key, "team");
  EXPECT_EQ(data.NamespaceLabels[0].Value, "blue");
  EXPECT_EQ(data.NamespaceLabels[1].Key, "tier");
  EXPECT_EQ(data.NamespaceLabels[1].Value, "gold");
  const LabelPrompts p;
  EXPECT_EQ(d.transcript, p.gate + p.count + "~\nNamespace Label 1:\n" + p.pair +
                              "Namespace Label 2:\n" + p.pair);
}

// A count of zero asks for no items, yet NamespaceLabelsEnabled stays true because the gate was
// accepted.
TEST(NamespaceLabelsTest, ZeroGivesAnEmptyListButStaysEnabled) {
  Dialogue d("yes\n0\n");
  ConfigData data;
  askNamespaceLabels(d.console, data);
  EXPECT_TRUE(data.NamespaceLabelsEnabled);
  EXPECT_TRUE(data.NamespaceLabels.empty());
  const LabelPrompts p;
  EXPECT_EQ(d.transcript, p.gate + p.count + "~\n");
}

// With colour on, each negative count gets the refusal wrapped in red and reset escape codes,
// written straight after the count prompt, which is then reprinted. The second answer is the
// smallest 64-bit signed integer and is refused just like -1.
TEST(NamespaceLabelsTest, NegativeCountIsRefusedInRedAndAskedAgain) {
  Dialogue d("yes\n-1\n-9223372036854775808\n1\nenv\nprod\n", /*colour=*/true);
  ConfigData data;
  askNamespaceLabels(d.console, data);
  ASSERT_EQ(data.NamespaceLabels.size(), 1u);
  const std::string refusal = "\x1b[31mThe number cannot be negative.\x1b[0m\n";
  const LabelPrompts p;
  EXPECT_EQ(d.transcript, p.gate + p.count + refusal + p.count + refusal + p.count +
                              "~\nNamespace Label 1:\n" + p.pair);
}

// The largest 64-bit signed count is accepted, but labels are appended one answered pair at a
// time. After one pair the input runs out and InputEnded escapes, with the finished label already
// in the record.
TEST(NamespaceLabelsTest, HugeCountAsksOnlyAsLongAsAnswersCome) {
  Dialogue d("yes\n9223372036854775807\nenv\nprod\n");
  ConfigData data;
  EXPECT_THROW(askNamespaceLabels(d.console, data), InputEnded);
  ASSERT_EQ(data.NamespaceLabels.size(), 1u);
  EXPECT_EQ(data.NamespaceLabels[0].Key, "env");
}

// Declined, only the gate is printed and the list stays empty.
TEST(NamespaceLabelsTest, DeclinedLeavesTheListEmpty) {
  Dialogue d("no\n");
  ConfigData data;
  askNamespaceLabels(d.console, data);
  EXPECT_FALSE(data.NamespaceLabelsEnabled);
  EXPECT_TRUE(data.NamespaceLabels.empty());
  EXPECT_EQ(d.transcript, LabelPrompts().gate);
}

// A platform's toleration questions as printed: the gate and the count with their spacing lines,
// then an item's fields, each indented by two blanks.
struct TolerationPrompts {
  // Built per platform because the toleration wording differs between rows. Key and operator end
  // with spacing lines; value and effect do not, because the expected text adds their spacing
  // lines only where they occur.
  explicit TolerationPrompts(const Platform& platform)
      : gate(printedPrompt(platform, keys::kEnablePodTolerations) + "~\n"),
        count(" " + printedPrompt(platform, keys::kPodTolerations)),
        key("  " + printedPrompt(platform, keys::kPodTolerations, "key") + "~\n"),
        op("  " + printedPrompt(platform, keys::kPodTolerations, "operator") + "~\n"),
        value("  " + printedPrompt(platform, keys::kPodTolerations, "value")),
        effect("  " + printedPrompt(platform, keys::kPodTolerations, "effect")) {}
  std::string gate, count, key, op, value, effect;
};

// On EKS, "exists" is refused because the operator match is case-sensitive. The refusal has no
// leading blanks and is followed by a spacing line before the operator prompt returns.
TEST(PodTolerationsTest, OperatorIsCaseSensitiveAndAskedAgainAfterABlank) {
  Dialogue d("yes\n1\ndedicated\nexists\nExists\ncontroller\nNoExecute\n");
  ConfigData data;
  askPodTolerations(d.console, kEKSPlatform, data);
  ASSERT_EQ(data.Tolerations.size(), 1u);
  EXPECT_EQ(data.Tolerations[0].Key, "dedicated");
  EXPECT_EQ(data.Tolerations[0].Operator, "Exists");
  EXPECT_EQ(data.Tolerations[0].Value, "controller");
  EXPECT_EQ(data.Tolerations[0].Effect, "NoExecute");
  const TolerationPrompts p(kEKSPlatform);
  // No spacing line after the effect: whatever is asked next follows on the same line.
  EXPECT_EQ(d.transcript, p.gate + p.count + "~\nToleration 1:\n" + p.key + p.op +
                              "Invalid operator. Please enter 'Exists' or 'Equal'.\n~\n" + p.op +
                              p.value + "~\n" + p.effect);
}

// On baremetal, the operator and effect refusals start with three blanks and stay plain even with
// colour on, unlike the red negative-count refusal. After an accepted effect, "Toleration 2:"
// follows with no spacing line.
TEST(PodTolerationsTest, AirgapWordingAndMessagesWithThreeLeadingBlanks) {
  Dialogue d("yes\n2\nk1\nequal\nEqual\nv1\nnoschedule\nNoSchedule\nk2\nExists\nv2\nNoExecute\n",
             /*colour=*/true);
  ConfigData data;
  askPodTolerations(d.console, kBaremetalPlatform, data);
  ASSERT_EQ(data.Tolerations.size(), 2u);
  EXPECT_EQ(data.Tolerations[0].Operator, "Equal");
  EXPECT_EQ(data.Tolerations[0].Effect, "NoSchedule");
  EXPECT_EQ(data.Tolerations[1].Key, "k2");
  const TolerationPrompts p(kBaremetalPlatform);
  // The refusals are plain even with colour on.
  EXPECT_EQ(d.transcript,
            p.gate + p.count + "~\nToleration 1:\n" + p.key + p.op +
                "   Invalid operator. Please enter 'Exists' or 'Equal'.\n~\n" + p.op + p.value +
                "~\n" + p.effect +
                "   Invalid effect. Please enter 'NoSchedule', 'PreferNoSchedule', or "
                "'NoExecute'.\n~\n" +
                p.effect + "Toleration 2:\n" + p.key + p.op + p.value + "~\n" + p.effect);
}

// On GKE, "-2" is refused in plain text because Dialogue leaves colour off by default. Zero then
// leaves the list empty but enabled.
TEST(PodTolerationsTest, ZeroAndNegativeCounts) {
  Dialogue d("yes\n-2\n0\n");
  ConfigData data;
  askPodTolerations(d.console, kGKEPlatform, data);
  EXPECT_TRUE(data.PodTolerationsEnabled);
  EXPECT_TRUE(data.Tolerations.empty());
  const TolerationPrompts p(kGKEPlatform);
  EXPECT_EQ(d.transcript, p.gate + p.count + "The number cannot be negative.\n" + p.count + "~\n");
}

// The shared refusal for yes/no questions; the help line after it carries the question's own
// anchor.
constexpr char kBoolRefusal[] = "Invalid input. Please enter 'yes', 'no', 'y', or 'n'.\n";

// A refused word shows the help line, which is where the platforms' gates differ in text.
TEST(AdvancedConfigTest, DeclinedGivesThePlatformsDefaultsAfterItsOwnHelpLine) {
  // Per row: the help-line anchor the gate shows, and the HA value set on decline. EKS points at
  // the more-advanced anchor, while GKE and baremetal share the plain one.
  const struct {
    const Platform& platform;
    const char* anchor;
    bool ha;
  } cases[] = {
      {kEKSPlatform, "#more-advanced-configurations", true},
      {kGKEPlatform, "#advanced-configurations", true},
      {kBaremetalPlatform, "#advanced-configurations", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anchor + std::string(c.ha ? " with HA" : " without HA"));
    // "maybe" is refused and the prompt reprinted; "no" then declines.
    Dialogue d("maybe\nno\n");
    ConfigData data;
    EXPECT_FALSE(askAdvancedConfig(d.console, c.platform, data));
    EXPECT_FALSE(data.advancedConfigEnabled);
    EXPECT_EQ(data.HA, c.ha);
    // Declining fills in the defaults: size S, self-signed certificates on, and HA as the row
    // gives it.
    EXPECT_EQ(data.Size, "S");
    EXPECT_TRUE(data.GenerateSelfSignedCerts);
    const std::string prompt = printedPrompt(c.platform, keys::kAdvancedConfiguration);
    EXPECT_EQ(d.transcript, expected(prompt + kBoolRefusal +
                                     "Visit [@docsBaseURL@/selfhosted/setupsmith_parameters/" +
                                     c.anchor + "] for more info.\n" + prompt + "~\n"));
  }
}

// Accepted, the gate sets only its flag. HA, Size and GenerateSelfSignedCerts keep a fresh
// record's values, left for later steps to set.
TEST(AdvancedConfigTest, AcceptedLeavesTheRecordToTheQuestionsThatFollow) {
  Dialogue d("y\n");
  ConfigData data;
  EXPECT_TRUE(askAdvancedConfig(d.console, kBaremetalPlatform, data));
  EXPECT_TRUE(data.advancedConfigEnabled);
  EXPECT_FALSE(data.HA);
  EXPECT_EQ(data.Size, "");
  EXPECT_FALSE(data.GenerateSelfSignedCerts);
}

// The prompt is taken from the EKS row because this gate takes no platform. "N" declines at once.
// "x" is refused with the more-advanced help line and "YES" then accepts, so answers match in any
// case.
TEST(MoreAdvancedConfigTest, OneGateForEveryPlatform) {
  const std::string prompt = printedPrompt(kEKSPlatform, keys::kMoreAdvancedConfiguration);
  for (const auto& [answers, enabled] : {std::pair{"N\n", false}, std::pair{"x\nYES\n", true}}) {
    Dialogue d(answers);
    ConfigData data;
    EXPECT_EQ(askMoreAdvancedConfig(d.console, data), enabled) << answers;
    EXPECT_EQ(data.MoreadvancedConfigEnabled, enabled) << answers;
    // Only the second case has a refused answer, so only its transcript starts with the prompt,
    // the refusal and the help line.
    std::string refused = enabled ? prompt + kBoolRefusal +
                                        "Visit "
                                        "[@docsBaseURL@/selfhosted/setupsmith_parameters/"
                                        "#more-advanced-configurations] for more "
                                        "info.\n"
                                  : "";
    EXPECT_EQ(d.transcript, expected(refused + prompt + "~\n")) << answers;
  }
}

// EKS accepts an RDS-style endpoint. GKE refuses the same host and accepts an IPv4 address; its
// refusal carries the database-host help line and is not preceded by a spacing line.
TEST(ExternalDatabaseTest, EKSTakesAnRDSHostAndGKEAPrivateAddress) {
  const std::string rds = "db.abc123.us-east-1.rds." + std::string(settings::awsServiceDomain);
  const std::string eksGate = printedPrompt(kEKSPlatform, keys::kExternalDatabase) + "~\n";
  const std::string gkeGate = printedPrompt(kGKEPlatform, keys::kExternalDatabase) + "~\n";
  const std::string gkeHost = " " + printedPrompt(kGKEPlatform, keys::kDatabaseIPAddress);
  const struct {
    const Platform& platform;
    std::string answers;
    std::string endpoint;
    std::string transcript;
  } cases[] = {
      {kEKSPlatform, "yes\n" + rds + "\n", rds,
       eksGate + " " + printedPrompt(kEKSPlatform, keys::kDatabaseEndpoint) + "~\n"},
      {kGKEPlatform, "yes\n" + rds + "\n10.0.0.5\n", "10.0.0.5",
       gkeGate + gkeHost +
           "Invalid IP address. Please enter a valid IP address.\n"
           "Visit [@docsBaseURL@/selfhosted/setupsmith_parameters/#database-host] for more "
           "info.\n" +
           gkeHost + "~\n"},
      {kGKEPlatform, "no\n", "", gkeGate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    Dialogue d(c.answers);
    ConfigData data;
    askExternalDatabase(d.console, c.platform, data);
    // The enabled flag is checked through the expected endpoint's emptiness: both cases that
    // answer yes end with a nonempty host.
    EXPECT_EQ(data.ExternalDatabseEnabled, !c.endpoint.empty());
    EXPECT_EQ(data.DatabaseEndpoint, c.endpoint);
    EXPECT_EQ(d.transcript, expected(c.transcript));
  }
}

// The refused "?" shows the certificates help line. Accepting sets CertsEnable and leaves
// GenerateSelfSignedCerts false.
TEST(HasCertificatesTest, SetsOnlyCertsEnable) {
  const std::string prompt = printedPrompt(kEKSPlatform, keys::kSSLCertificates);
  Dialogue d("?\nyes\n");
  ConfigData data;
  EXPECT_TRUE(askHasCertificates(d.console, data));
  EXPECT_TRUE(data.CertsEnable);
  EXPECT_FALSE(data.GenerateSelfSignedCerts);
  EXPECT_EQ(
      d.transcript,
      expected(
          prompt + kBoolRefusal +
          "Visit [@docsBaseURL@/selfhosted/setupsmith_parameters/#ssl-certificates-configuration] "
          "for more "
          "info.\n" +
          prompt + "~\n"));
}

// EKS takes an IAM role ARN as the IRSA identity. GKE refuses that ARN and wants an account under
// settings::gcpServiceAccountDomain. Either identity is stored in IrsaRoleArn.
TEST(IrsaTest, EKSAsksForAnIAMRoleAndGKEForAServiceAccount) {
  const std::string account = "irsa@project.iam." + std::string(settings::gcpServiceAccountDomain);
  const std::string gkeGate = printedPrompt(kGKEPlatform, keys::kIRSA) + "~\n";
  const std::string gkeAccount = " " + printedPrompt(kGKEPlatform, keys::kIRSAServiceAccount);
  const struct {
    const Platform& platform;
    std::string answers;
    std::string arn;
    std::string transcript;
  } cases[] = {
      {kEKSPlatform, "yes\narn:aws:iam::123456789012:role/irsa\n",
       "arn:aws:iam::123456789012:role/irsa",
       printedPrompt(kEKSPlatform, keys::kIRSA) + "~\n " +
           printedPrompt(kEKSPlatform, keys::kIRSARoleARN) + "~\n"},
      {kGKEPlatform, "yes\narn:aws:iam::123456789012:role/irsa\n" + account + "\n", account,
       gkeGate + gkeAccount +
           "Invalid GKE service account. Please enter a valid service account.\n"
           "Visit [@docsBaseURL@/selfhosted/setupsmith_parameters/#irsa-role-arn] for more "
           "info.\n" +
           gkeAccount + "~\n"},
      {kGKEPlatform, "no\n", "", gkeGate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    Dialogue d(c.answers);
    ConfigData data;
    askIRSA(d.console, c.platform, data);
    // As in the database test, an empty expected identity stands for a declined gate.
    EXPECT_EQ(data.IrsaRoleEnabled, !c.arn.empty());
    EXPECT_EQ(data.IrsaRoleArn, c.arn);
    EXPECT_EQ(d.transcript, expected(c.transcript));
  }
}

}  // namespace
