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

// Collects standard error into the shared transcript with every line feed shown as "~", so that
// a transcript pins the stream of each spacing line as well as its place.
class MarkedSink : public ByteSink {
 public:
  explicit MarkedSink(std::string* transcript) : transcript_(transcript) {}
  void write(std::string_view bytes) override {
    for (char c : bytes) transcript_->append(c == '\n' ? "~\n" : std::string(1, c));
  }

 private:
  std::string* transcript_;
};

// A console fed with `answers`, writing prompts and spacing lines to one transcript.
struct Dialogue {
  explicit Dialogue(std::string answers, bool colour = false)
      : in(std::move(answers)),
        out(&transcript),
        err(&transcript),
        console(in, out, err, nullptr, colour) {}
  std::string transcript;
  StringSource in;
  TranscriptSink out;
  MarkedSink err;
  Console console;
};

// Expected transcripts name the documentation site as "@docsBaseURL@".
std::string expected(const std::string& text) { return fillPlaceholders(text); }

// The opening's prompts as printed: each with the one blank that follows it.
std::string printedPrompt(std::string_view key) {
  return test_support::questionPrompt(kBaremetalPlatform, key) + " ";
}

TEST(OpeningTest, FlagsSupplyTheSuperUserWithoutAQuestion) {
  Dialogue d("ctl.example.com\n");
  ConfigData data;
  askOpening(d.console, {"out", "ops@example.com", "S3cret pass", false}, data);
  EXPECT_EQ(d.transcript, printedPrompt(keys::kFQDN) + "~\n");
  EXPECT_EQ(data.StarDomain, "ctl.example.com");
  EXPECT_EQ(data.SuperUserName, "ops@example.com");
  EXPECT_EQ(data.SuperUserPassword, "UzNjcmV0IHBhc3M=");
}

TEST(OpeningTest, DashUAsksAndEncodesThePasswordLikeTheFlag) {
  Dialogue d("ctl.example.com\nops@example.com\n  S3cret pass \n");
  ConfigData data;
  askOpening(d.console, {"out", "ignored@example.com", "ignored", true}, data);
  EXPECT_EQ(d.transcript, printedPrompt(keys::kFQDN) + "~\n" + printedPrompt(keys::kSuperUserName) +
                              "~\n" + printedPrompt(keys::kSuperUserPassword) + "\n~\n");
  EXPECT_EQ(data.SuperUserName, "ops@example.com");
  // The same password as given by --password in the test above, encoded once.
  EXPECT_EQ(data.SuperUserPassword, "UzNjcmV0IHBhc3M=");
}

constexpr char kHA[] = "Do you want to create a High-Availability (HA) controller?  (yes/no) : ";
constexpr char kLongSize[] =
    "Select the size of your controller deployment (Small/S: 16 CPU/64GB, Medium/M: 32 CPU/64GB, "
    "Large/L: 48 CPU/72GB): (default: S): ";
constexpr char kGKESize[] =
    "Select the size of your controller deployment : (Small/S - Medium/M - Large/L) "
    "(default: M): ";
constexpr char kSizeRefusal[] =
    "Invalid size. Please enter 'S', 'M', or 'L'.\n"
    "Visit [@docsBaseURL@/selfhosted/setupsmith_parameters/#controller-size] for more info\n";

struct SizeCase {
  const char* name;
  const Platform& platform;
  std::string answers;
  std::string size;
  std::string transcript;
};

TEST(HAAndSizeTest, AcceptsOneLetterInAnyCaseAndSpacesThePlatformsApart) {
  const std::string eks = std::string(kHA) + "~\n";
  const SizeCase cases[] = {
      {"lower-case l", kEKSPlatform, "y\nl\n", "L", eks + kLongSize + "~\n"},
      {"two letters, then the default", kEKSPlatform, "y\nSM\n\n", "S",
       eks + kLongSize + kSizeRefusal + kLongSize + "~\n"},
      {"a word", kBaremetalPlatform, "y\nSmall\nm\n", "M",
       eks + kLongSize + kSizeRefusal + kLongSize + "~\n"},
      {"long s upper-cases to S", kBaremetalPlatform, "y\n\xC5\xBF\n", "S",
       eks + kLongSize + "~\n"},
      {"GKE default", kGKEPlatform, "y\n\n", "M", std::string(kHA) + "~\n" + kGKESize + "~\n"},
      {"GKE refusal", kGKEPlatform, "y\nXL\ns\n", "S",
       std::string(kHA) + "~\n" + kGKESize + "~\n" + kSizeRefusal + "~\n" + kGKESize + "~\n"},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Dialogue d(c.answers);
    ConfigData data;
    askHAAndSize(d.console, c.platform, data);
    EXPECT_TRUE(data.HA);
    EXPECT_EQ(data.Size, c.size);
    EXPECT_EQ(d.transcript, expected(c.transcript));
  }
}

constexpr char kRegistry[] =
    "Would you like to configure controller with custom registry  (yes/no) : ~\n";
constexpr char kRegistryType[] = "Provide the registry type (ecr/jfrog): ~\n";
constexpr char kBadRegistryType[] = "Invalid registry type. Please enter 'ecr' or 'jfrog'.\n";

TEST(CustomRegistryTest, UpperCaseECRIsStoredLowerAndEKSAsksAgainWithoutABlank) {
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
  EXPECT_EQ(data.JfrogEndpoint, "");
  EXPECT_EQ(d.transcript,
            std::string(kRegistry) + kRegistryType + kBadRegistryType + kRegistryType +
                "  Provide AWS ECR endpoint :  (e.g., 123456789012.dkr.ecr.us-west-2." +
                std::string(settings::awsServiceDomain) +
                "): ~\n"
                "  Provide ECR IRSA role arn : ~\n"
                "  Provide AWS ECR region : ~\n");
}

TEST(CustomRegistryTest, GKEAsksAgainAfterABlankAndJFrogPasswordIsEncoded) {
  Dialogue d("yes\ndocker\nJFrog\nvemox.jfrog.io\njfuser\njfpass\n");
  ConfigData data;
  askCustomRegistry(d.console, kGKEPlatform, data);
  EXPECT_EQ(data.RegistryType, "jfrog");
  EXPECT_EQ(data.JfrogEndpoint, "vemox.jfrog.io");
  EXPECT_EQ(data.JfrogUserName, "jfuser");
  EXPECT_EQ(data.JfrogUserPassword, "amZwYXNz");
  EXPECT_EQ(data.ECREndpoint, "");
  EXPECT_EQ(d.transcript, std::string(kRegistry) + kRegistryType + kBadRegistryType + "~\n" +
                              kRegistryType +
                              "  Provide JFrog endpoint : ~\n"
                              "  Provide JFrog user name : ~\n"
                              "  Provide JFrog user password : \n~\n");
}

TEST(CustomRegistryTest, DeclinedLeavesTheRegistryEmpty) {
  Dialogue d("no\n");
  ConfigData data;
  askCustomRegistry(d.console, kEKSPlatform, data);
  EXPECT_FALSE(data.CustomRegistryEnabled);
  EXPECT_EQ(data.RegistryType, "");
  EXPECT_EQ(d.transcript, kRegistry);
}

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
  EXPECT_EQ(d.transcript,
            "Would you like to configure backup and restore for the controller?  (yes/no) : ~\n"
            " Do you want to restore from a previous backup?  (yes/no) : ~\n"
            " Provide the name of the latest backup for the controller restore : ~\n"
            " Provide the name of the S3 bucket for storing backups : ~\n"
            " Provide the backup bucket region : ~\n");
}

TEST(BackupRestoreTest, GKEWithoutRestoreAsksForAServiceAccount) {
  const std::string account =
      "velero@my-project.iam." + std::string(settings::gcpServiceAccountDomain);
  Dialogue d("y\nn\nbucket\nus-central1\narn:aws:iam::123456789012:role/velero\n" + account + "\n");
  ConfigData data;
  askBackupRestore(d.console, kGKEPlatform, data);
  EXPECT_FALSE(data.Restore);
  EXPECT_EQ(data.RestoreFolderName, "");
  EXPECT_EQ(data.BackupRoleARN, account);
  const std::string identity =
      " Provide the backup service account arn :  (e.g., "
      "ServiceAccount_Name@GCP_PROJECT_ID.iam." +
      std::string(settings::gcpServiceAccountDomain) + "): ";
  EXPECT_EQ(d.transcript,
            expected("Would you like to configure backup and restore for the controller  (yes/no) "
                     ": ~\n"
                     " Do you want to restore from a previous backup  (yes/no) : ~\n"
                     " Provide the name of the cloud storage bucket name for storing backups : ~\n"
                     " Provide the backup bucket region : ~\n" +
                     identity +
                     "Invalid GKE service account. Please enter a valid service account.\n"
                     "Visit [@docsBaseURL@/selfhosted/setupsmith_parameters/#backup-iam-role-arn] "
                     "for more info.\n" +
                     identity + "~\n"));
}

TEST(BackupRestoreTest, DeclinedAsksNothingMore) {
  Dialogue d("no\n");
  ConfigData data;
  askBackupRestore(d.console, kEKSPlatform, data);
  EXPECT_FALSE(data.BackupRestoreEnabled);
  EXPECT_EQ(d.transcript,
            "Would you like to configure backup and restore for the controller  (yes/no) : ~\n");
}

TEST(TsdbBackupTest, GKEAsksForTheStorageKeyFirstAndEKSNever) {
  const std::string tail =
      " Provide the TSDB backup bucket name : ~\n"
      " Provide the TSDB backup bucket region : ~\n"
      " Provide the TSDB backup role arn : ~\n";
  const std::string enable = "Would you like to configure the TSDB backup  (yes/no) : ~\n";

  Dialogue gke("yes\nc3RvcmFnZWtleQ==\ntsdb\nus-central1\narn:aws:iam::123456789012:role/tsdb\n");
  ConfigData gkeData;
  askTSDBBackup(gke.console, kGKEPlatform, gkeData);
  EXPECT_EQ(gkeData.GkeStorageAccountKey, "c3RvcmFnZWtleQ==");
  EXPECT_EQ(gkeData.TsdbBackupRoleARN, "arn:aws:iam::123456789012:role/tsdb");
  EXPECT_EQ(gke.transcript, enable + " Provide the storage account key : ~\n" + tail);

  Dialogue eks("yes\ntsdb\nus-east-1\narn:aws:iam::123456789012:role/tsdb\n");
  ConfigData eksData;
  askTSDBBackup(eks.console, kEKSPlatform, eksData);
  EXPECT_TRUE(eksData.TsdbBackupEnabled);
  EXPECT_EQ(eksData.GkeStorageAccountKey, "");
  EXPECT_EQ(eksData.TsdbBackupBucket, "tsdb");
  EXPECT_EQ(eksData.TsdbBackupBucketRegion, "us-east-1");
  EXPECT_EQ(eks.transcript, enable + tail);
}

constexpr char kLabels[] = "Would you like to configure namespace labels :  (yes/no) : ~\n";
constexpr char kLabelCount[] = " How many namespace labels do you want to add :  (default: 1): ";
constexpr char kLabelPair[] =
    "  Provide the namespace label key :   Provide the namespace label value : ~\n";

TEST(NamespaceLabelsTest, TwoLabelsAreNumberedWithNoBlankBetweenKeyAndValue) {
  Dialogue d("yes\n2\nteam\nblue\ntier\ngold\n");
  ConfigData data;
  askNamespaceLabels(d.console, data);
  ASSERT_EQ(data.NamespaceLabels.size(), 2u);
  EXPECT_EQ(data.NamespaceLabels[0].Key, "team");
  EXPECT_EQ(data.NamespaceLabels[0].Value, "blue");
  EXPECT_EQ(data.NamespaceLabels[1].Key, "tier");
  EXPECT_EQ(data.NamespaceLabels[1].Value, "gold");
  EXPECT_EQ(d.transcript, std::string(kLabels) + kLabelCount + "~\nNamespace Label 1:\n" +
                              kLabelPair + "Namespace Label 2:\n" + kLabelPair);
}

TEST(NamespaceLabelsTest, ZeroGivesAnEmptyListButStaysEnabled) {
  Dialogue d("yes\n0\n");
  ConfigData data;
  askNamespaceLabels(d.console, data);
  EXPECT_TRUE(data.NamespaceLabelsEnabled);
  EXPECT_TRUE(data.NamespaceLabels.empty());
  EXPECT_EQ(d.transcript, std::string(kLabels) + kLabelCount + "~\n");
}

TEST(NamespaceLabelsTest, NegativeCountIsRefusedInRedAndAskedAgain) {
  Dialogue d("yes\n-1\n-9223372036854775808\n1\nenv\nprod\n", /*colour=*/true);
  ConfigData data;
  askNamespaceLabels(d.console, data);
  ASSERT_EQ(data.NamespaceLabels.size(), 1u);
  const std::string refusal = "\x1b[31mThe number cannot be negative.\x1b[0m\n";
  EXPECT_EQ(d.transcript, std::string(kLabels) + kLabelCount + refusal + kLabelCount + refusal +
                              kLabelCount + "~\nNamespace Label 1:\n" + kLabelPair);
}

TEST(NamespaceLabelsTest, HugeCountAsksOnlyAsLongAsAnswersCome) {
  Dialogue d("yes\n9223372036854775807\nenv\nprod\n");
  ConfigData data;
  EXPECT_THROW(askNamespaceLabels(d.console, data), InputEnded);
  ASSERT_EQ(data.NamespaceLabels.size(), 1u);
  EXPECT_EQ(data.NamespaceLabels[0].Key, "env");
}

TEST(NamespaceLabelsTest, DeclinedLeavesTheListEmpty) {
  Dialogue d("no\n");
  ConfigData data;
  askNamespaceLabels(d.console, data);
  EXPECT_FALSE(data.NamespaceLabelsEnabled);
  EXPECT_TRUE(data.NamespaceLabels.empty());
  EXPECT_EQ(d.transcript, kLabels);
}

constexpr char kTolerations[] = "Would you like to configure pod tolerations :  (yes/no) : ~\n";
constexpr char kTolerationCount[] = " How many tolerations do you want to add :  (default: 1): ~\n";
constexpr char kValue[] = "  Provide  pod toleration value : ";
constexpr char kEffect[] =
    "  Provide  pod toleration effect (NoSchedule/PreferNoSchedule/NoExecute): ";

TEST(PodTolerationsTest, OperatorIsCaseSensitiveAndAskedAgainAfterABlank) {
  Dialogue d("yes\n1\ndedicated\nexists\nExists\ncontroller\nNoExecute\n");
  ConfigData data;
  askPodTolerations(d.console, kEKSPlatform, data);
  ASSERT_EQ(data.Tolerations.size(), 1u);
  EXPECT_EQ(data.Tolerations[0].Key, "dedicated");
  EXPECT_EQ(data.Tolerations[0].Operator, "Exists");
  EXPECT_EQ(data.Tolerations[0].Value, "controller");
  EXPECT_EQ(data.Tolerations[0].Effect, "NoExecute");
  const std::string op = "  Provide  pod toleration operator (Exists/Equal) : ~\n";
  // No spacing line after the effect: whatever is asked next follows on the same line.
  EXPECT_EQ(d.transcript, std::string(kTolerations) + kTolerationCount +
                              "Toleration 1:\n"
                              "  Provide  pod toleration key : ~\n" +
                              op + "Invalid operator. Please enter 'Exists' or 'Equal'.\n~\n" + op +
                              kValue + "~\n" + kEffect);
}

TEST(PodTolerationsTest, AirgapWordingAndMessagesWithThreeLeadingBlanks) {
  Dialogue d("yes\n2\nk1\nequal\nEqual\nv1\nnoschedule\nNoSchedule\nk2\nExists\nv2\nNoExecute\n",
             /*colour=*/true);
  ConfigData data;
  askPodTolerations(d.console, kBaremetalPlatform, data);
  ASSERT_EQ(data.Tolerations.size(), 2u);
  EXPECT_EQ(data.Tolerations[0].Operator, "Equal");
  EXPECT_EQ(data.Tolerations[0].Effect, "NoSchedule");
  EXPECT_EQ(data.Tolerations[1].Key, "k2");
  const std::string key = "  Provide  pod toleration key: ~\n";
  const std::string op = "  Provide  pod toleration operator (Exists/Equal): ~\n";
  // The refusals are plain even with colour on.
  EXPECT_EQ(d.transcript,
            std::string(kTolerations) + kTolerationCount + "Toleration 1:\n" + key + op +
                "   Invalid operator. Please enter 'Exists' or 'Equal'.\n~\n" + op + kValue +
                "~\n" + kEffect +
                "   Invalid effect. Please enter 'NoSchedule', 'PreferNoSchedule', or "
                "'NoExecute'.\n~\n" +
                kEffect + "Toleration 2:\n" + key + op + kValue + "~\n" + kEffect);
}

TEST(PodTolerationsTest, ZeroAndNegativeCounts) {
  Dialogue d("yes\n-2\n0\n");
  ConfigData data;
  askPodTolerations(d.console, kGKEPlatform, data);
  EXPECT_TRUE(data.PodTolerationsEnabled);
  EXPECT_TRUE(data.Tolerations.empty());
  EXPECT_EQ(d.transcript, std::string(kTolerations) +
                              " How many tolerations do you want to add :  (default: 1): "
                              "The number cannot be negative.\n" +
                              kTolerationCount);
}

constexpr char kBoolRefusal[] = "Invalid input. Please enter 'yes', 'no', 'y', or 'n'.\n";

// A refused word shows the help line, which is where the platforms' gates differ in text.
TEST(AdvancedConfigTest, DeclinedGivesThePlatformsDefaultsAfterItsOwnHelpLine) {
  const struct {
    const Platform& platform;
    const char* anchor;
    bool ha;
  } cases[] = {
      {kEKSPlatform, "#more-advanced-configurations", true},
      {kGKEPlatform, "#advanced-configurations", true},
      {kBaremetalPlatform, "#advanced-configurations", false},
  };
  const std::string prompt = "Would you like to enable advanced configuration  (yes/no) : ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anchor + std::string(c.ha ? " with HA" : " without HA"));
    Dialogue d("maybe\nno\n");
    ConfigData data;
    EXPECT_FALSE(askAdvancedConfig(d.console, c.platform, data));
    EXPECT_FALSE(data.advancedConfigEnabled);
    EXPECT_EQ(data.HA, c.ha);
    EXPECT_EQ(data.Size, "S");
    EXPECT_TRUE(data.GenerateSelfSignedCerts);
    EXPECT_EQ(d.transcript, expected(prompt + kBoolRefusal +
                                     "Visit [@docsBaseURL@/selfhosted/setupsmith_parameters/" +
                                     c.anchor + "] for more info.\n" + prompt + "~\n"));
  }
}

TEST(AdvancedConfigTest, AcceptedLeavesTheRecordToTheQuestionsThatFollow) {
  Dialogue d("y\n");
  ConfigData data;
  EXPECT_TRUE(askAdvancedConfig(d.console, kBaremetalPlatform, data));
  EXPECT_TRUE(data.advancedConfigEnabled);
  EXPECT_FALSE(data.HA);
  EXPECT_EQ(data.Size, "");
  EXPECT_FALSE(data.GenerateSelfSignedCerts);
}

TEST(MoreAdvancedConfigTest, OneGateForEveryPlatform) {
  const std::string prompt = "Would you like to enable More advanced configuration  (yes/no) : ";
  for (const auto& [answers, enabled] : {std::pair{"N\n", false}, std::pair{"x\nYES\n", true}}) {
    Dialogue d(answers);
    ConfigData data;
    EXPECT_EQ(askMoreAdvancedConfig(d.console, data), enabled) << answers;
    EXPECT_EQ(data.MoreadvancedConfigEnabled, enabled) << answers;
    std::string refused = enabled ? prompt + kBoolRefusal +
                                        "Visit "
                                        "[@docsBaseURL@/selfhosted/setupsmith_parameters/"
                                        "#more-advanced-configurations] for more "
                                        "info.\n"
                                  : "";
    EXPECT_EQ(d.transcript, expected(refused + prompt + "~\n")) << answers;
  }
}

TEST(ExternalDatabaseTest, EKSTakesAnRDSHostAndGKEAPrivateAddress) {
  const std::string rds = "db.abc123.us-east-1.rds." + std::string(settings::awsServiceDomain);
  const struct {
    const Platform& platform;
    std::string answers;
    std::string endpoint;
    std::string transcript;
  } cases[] = {
      {kEKSPlatform, "yes\n" + rds + "\n", rds,
       "Would you like to configure the external database(RDS)  (yes/no) : ~\n"
       " Provide the RDS endpoint : ~\n"},
      {kGKEPlatform, "yes\n" + rds + "\n10.0.0.5\n", "10.0.0.5",
       "Would you like to configure the external database(SQL)?  (yes/no) : ~\n"
       " Provide the private IP address of the database instance : "
       "Invalid IP address. Please enter a valid IP address.\n"
       "Visit [@docsBaseURL@/selfhosted/setupsmith_parameters/#database-host] for more info.\n"
       " Provide the private IP address of the database instance : ~\n"},
      {kGKEPlatform, "no\n", "",
       "Would you like to configure the external database(SQL)?  (yes/no) : ~\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    Dialogue d(c.answers);
    ConfigData data;
    askExternalDatabase(d.console, c.platform, data);
    EXPECT_EQ(data.ExternalDatabseEnabled, !c.endpoint.empty());
    EXPECT_EQ(data.DatabaseEndpoint, c.endpoint);
    EXPECT_EQ(d.transcript, expected(c.transcript));
  }
}

TEST(HasCertificatesTest, SetsOnlyCertsEnable) {
  const std::string prompt =
      "Do you have SSL certificates for the provided fully qualified domain name (FQDN)  (yes/no) "
      ": ";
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

TEST(IrsaTest, EKSAsksForAnIAMRoleAndGKEForAServiceAccount) {
  const std::string gate = "Configure IRSA role to provision clusters  (yes/no) : ~\n";
  const std::string account = "irsa@project.iam." + std::string(settings::gcpServiceAccountDomain);
  const struct {
    const Platform& platform;
    std::string answers;
    std::string arn;
    std::string transcript;
  } cases[] = {
      {kEKSPlatform, "yes\narn:aws:iam::123456789012:role/irsa\n",
       "arn:aws:iam::123456789012:role/irsa", gate + " Provide the IRSA role arn : ~\n"},
      {kGKEPlatform, "yes\narn:aws:iam::123456789012:role/irsa\n" + account + "\n", account,
       gate +
           " Provide the IRSA service account arn :  (e.g., "
           "ServiceAccount_Name@GCP_PROJECT_ID.iam." +
           std::string(settings::gcpServiceAccountDomain) +
           "): Invalid GKE service account. Please enter a valid service account.\n"
           "Visit [@docsBaseURL@/selfhosted/setupsmith_parameters/#irsa-role-arn] for more info.\n"
           " Provide the IRSA service account arn :  (e.g., "
           "ServiceAccount_Name@GCP_PROJECT_ID.iam." +
           std::string(settings::gcpServiceAccountDomain) + "): ~\n"},
      {kGKEPlatform, "no\n", "", gate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    Dialogue d(c.answers);
    ConfigData data;
    askIRSA(d.console, c.platform, data);
    EXPECT_EQ(data.IrsaRoleEnabled, !c.arn.empty());
    EXPECT_EQ(data.IrsaRoleArn, c.arn);
    EXPECT_EQ(d.transcript, expected(c.transcript));
  }
}

}  // namespace
