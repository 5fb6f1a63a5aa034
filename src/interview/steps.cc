/*
 * Implements the interview steps every platform shares. Each step asks a gate question, prints a
 * spacing line, and asks the block's follow-up questions only on yes, writing each answer into the
 * given ConfigData. textsFor selects the per-platform wording and spacing switches, and docLink
 * builds each question's help link from one base URL plus an anchor. Every question goes through
 * ask with its key from the question table, and a list item is addressed by key, 1-based item
 * number and field name. The order of steps is left to each platform's interview.
 * askAdvancedConfig fills the defaults of a declined block and returns whether the advanced steps
 * apply.
 */
#include "interview/steps.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "interview/questions.h"
#include "pki/base64.h"
#include "prompts/certificate_prompts.h"
#include "prompts/pattern_prompts.h"
#include "prompts/prompts.h"
#include "settings/settings.h"
#include "text/case_fold.h"

namespace {

// What the shared steps say differently on each platform.
struct PlatformTexts {
  // The help anchor of the advanced-configuration gate; EKS points it at the more-advanced
  // section.
  std::string_view advancedAnchor;
  // Whether a declined advanced configuration leaves the controller highly available.
  bool declinedHA;
  // The size prompt, used on every pass of the size loop.
  std::string_view sizePrompt;
  // The value promptWithDefault offers for the size; applyDeclinedDefaults ignores it and always
  // sets "S".
  std::string_view sizeDefault;
  // GKE frames every size question with spacing lines; the others space the whole loop once.
  bool blanksInsideSizeLoop;
  // When true, a refused registry type is followed by one more spacing line.
  bool blankAfterBadRegistryType;
  // The external-database gate text, empty for the air-gapped record.
  std::string_view databasePrompt;
  std::string_view databaseHostPrompt;
  // The backup gate text and its help anchor; the wording differs only by a question mark and the
  // anchor.
  std::string_view backupEnablePrompt;
  std::string_view backupEnableAnchor;
  std::string_view restorePrompt;
  std::string_view backupNamePrompt;
  std::string_view backupBucketPrompt;
  // The toleration key and operator prompts, plus the refusal lines printed when an operator or
  // effect is refused.
  std::string_view tolerationKeyPrompt;
  std::string_view tolerationOperatorPrompt;
  std::string_view badOperatorLine;
  std::string_view badEffectLine;
};

// Shared by the EKS and air-gapped records; GKE uses a shorter prompt.
constexpr std::string_view kLongSizePrompt =
    "Select the size of your controller deployment (Small/S: 16 CPU/64GB, Medium/M: 32 CPU/64GB, "
    "Large/L: 48 CPU/72GB):";

// EKS spaces the size loop once and asks the database as RDS by endpoint name.
constexpr PlatformTexts kEKSTexts = {
    // The first advanced question points at the further-advanced help on EKS.
    .advancedAnchor = "#more-advanced-configurations",
    .declinedHA = true,
    .sizePrompt = kLongSizePrompt,
    .sizeDefault = "S",
    .blanksInsideSizeLoop = false,
    .blankAfterBadRegistryType = false,
    .databasePrompt = "Would you like to configure the external database(RDS) ",
    .databaseHostPrompt = " Provide the RDS endpoint : ",
    .backupEnablePrompt = "Would you like to configure backup and restore for the controller ",
    .backupEnableAnchor = "#backup-and-restore",
    .restorePrompt = " Do you want to restore from a previous backup ",
    .backupNamePrompt = " Provide the name of the latest backup for the controller restore : ",
    .backupBucketPrompt = " Provide the name of the S3 bucket for storing backups : ",
    .tolerationKeyPrompt = "  Provide  pod toleration key : ",
    .tolerationOperatorPrompt = "  Provide  pod toleration operator (Exists/Equal) : ",
    .badOperatorLine = "Invalid operator. Please enter 'Exists' or 'Equal'.",
    .badEffectLine =
        "Invalid effect. Please enter 'NoSchedule', 'PreferNoSchedule', or 'NoExecute'.",
};

// GKE reads its backup gate, restore and toleration wording from the EKS record, so that record
// must be defined first.
constexpr PlatformTexts kGKETexts = {
    .advancedAnchor = "#advanced-configurations",
    .declinedHA = true,
    .sizePrompt = "Select the size of your controller deployment : (Small/S - Medium/M - Large/L)",
    // Offered by the size question only: a declined advanced block falls back to S here too.
    .sizeDefault = "M",
    .blanksInsideSizeLoop = true,
    .blankAfterBadRegistryType = true,
    .databasePrompt = "Would you like to configure the external database(SQL)? ",
    .databaseHostPrompt = " Provide the private IP address of the database instance : ",
    .backupEnablePrompt = kEKSTexts.backupEnablePrompt,
    .backupEnableAnchor = kEKSTexts.backupEnableAnchor,
    .restorePrompt = kEKSTexts.restorePrompt,
    .backupNamePrompt = " Provide the name of the latest backup for the controller to restore : ",
    .backupBucketPrompt =
        " Provide the name of the cloud storage bucket name for storing backups : ",
    .tolerationKeyPrompt = kEKSTexts.tolerationKeyPrompt,
    .tolerationOperatorPrompt = kEKSTexts.tolerationOperatorPrompt,
    .badOperatorLine = kEKSTexts.badOperatorLine,
    .badEffectLine = kEKSTexts.badEffectLine,
};

// The air-gapped record also reads its backup-name and bucket prompts from EKS, so its bucket
// question names S3.
constexpr PlatformTexts kAirgapTexts = {
    .advancedAnchor = kGKETexts.advancedAnchor,
    // Unlike the cloud platforms, a declined air-gapped installation is not highly available.
    .declinedHA = false,
    .sizePrompt = kLongSizePrompt,
    .sizeDefault = "S",
    .blanksInsideSizeLoop = false,
    .blankAfterBadRegistryType = false,
    // No external database is asked for an air-gapped installation.
    .databasePrompt = "",
    .databaseHostPrompt = "",
    .backupEnablePrompt = "Would you like to configure backup and restore for the controller? ",
    .backupEnableAnchor = "#enable-backup",
    .restorePrompt = " Do you want to restore from a previous backup? ",
    .backupNamePrompt = kEKSTexts.backupNamePrompt,
    .backupBucketPrompt = kEKSTexts.backupBucketPrompt,
    .tolerationKeyPrompt = "  Provide  pod toleration key: ",
    .tolerationOperatorPrompt = "  Provide  pod toleration operator (Exists/Equal): ",
    .badOperatorLine = "   Invalid operator. Please enter 'Exists' or 'Equal'.",
    .badEffectLine =
        "   Invalid effect. Please enter 'NoSchedule', 'PreferNoSchedule', or 'NoExecute'.",
};

// kEKS and kGKE return their own records. kAirgap breaks out to the final return, which also
// covers any value outside the cases, so a record is always returned.
const PlatformTexts& textsFor(Platform platform) {
  switch (platform) {
    case Platform::kEKS:
      return kEKSTexts;
    case Platform::kGKE:
      return kGKETexts;
    case Platform::kAirgap:
      break;
  }
  return kAirgapTexts;
}

// Prints the line and then a line feed with no colour, unlike the red refusal in askCount.
void printPlain(Console& console, std::string_view line) {
  console.print(line);
  console.print("\n");
}

// The size answer is upper-cased as a whole before the test. Beyond ASCII, the only letter whose
// upper case is S, M or L is the long s (U+017F), which becomes S; anything else of more than one
// byte cannot pass. Returns the accepted letter, or an empty text for a refusal.
std::string sizeLetter(std::string_view answer) {
  if (answer == "\xC5\xBF") return "S";
  // lowerAscii folds only ASCII letters, so "m" and "M" both give "M", while "Ms" matches no case
  // and is refused.
  std::string folded = lowerAscii(answer);
  if (folded == "s") return "S";
  if (folded == "m") return "M";
  if (folded == "l") return "L";
  // An empty result means a refusal; askHAAndSize loops until the result is not empty.
  return "";
}

// promptIntWithDefault hands back any integer; a count sizes nothing, but a negative one has no
// meaning, so it is refused and the question asked again. The refusal belongs to the question,
// as a prompt routine's own refusals do, so the spacing line follows only the accepted count.
int64_t askCount(Asking asking, std::string_view key, std::string_view message) {
  // The retry loop runs inside the callback passed to ask, so a negative count repeats only the
  // prompt; 1 is the offered default.
  int64_t count = ask(asking, {key}, [&](Console& console) {
    for (;;) {
      int64_t count = promptIntWithDefault(console, message, 1);
      if (count >= 0) return count;
      console.redLine("The number cannot be negative.");
    }
  });
  asking.console.blank();
  return count;
}

// The record of an interview whose advanced configuration was declined: size "S" and
// certificates generated by the installer; every optional block stays off, as the record was
// made.
void applyDeclinedDefaults(ConfigData& data, bool ha) {
  // ha comes from the platform's declinedHA: true for EKS and GKE, false for air-gapped. The
  // record's other fields are left as they are.
  data.HA = ha;
  data.Size = "S";
  data.GenerateSelfSignedCerts = true;
}

}  // namespace

// Joins opening, base URL, a fixed path, the anchor and closing. For example, anchor "#enabled"
// gives opening, the base URL, "/selfhosted/setupsmith_parameters/#enabled", then closing. Calls
// that pass "Visit [" and a closing text build the link line printed after a refusal.
std::string docLink(std::string_view anchor, std::string_view opening, std::string_view closing) {
  std::string link(opening);
  link += settings::docsBaseURL;
  link += "/selfhosted/setupsmith_parameters/";
  link += anchor;
  link += closing;
  return link;
}

// The FQDN is always asked first and kept in StarDomain, which askOwnCertificate later passes to
// promptBase64Cert, so this step must run before it.
void askOpening(Asking asking, const InterviewFlags& flags, ConfigData& data) {
  Console& console = asking.console;
  data.StarDomain = ask(asking, {keys::kFqdn}, promptFQDN,
                        "Provide a fully qualified domain name (FQDN) for the controller : ",
                        docLink("#fully-qualified-domain-name-fqdn"));
  console.blank();
  // With the custom super-user flag, the name and password are asked, each followed by a spacing
  // line; without it, both are taken from the flags and nothing is asked.
  if (flags.superUserFlag) {
    data.SuperUserName = ask(asking, {keys::kSuperUserName}, promptEmail,
                             "Provide the ops console user name : ", "");
    console.blank();
    data.SuperUserPassword = ask(asking, {keys::kSuperUserPassword}, promptPassword,
                                 "Provide the ops console user password : ");
    console.blank();
  } else {
    data.SuperUserName = flags.superUserName;
    // In this branch the stored password is the base64 form of the flag value; the asked branch
    // stores what promptPassword returns.
    data.SuperUserPassword = encodeBase64(flags.superUserPassword);
  }
}

// Returns the gate answer. On no it fills the declined defaults, so an air-gapped run that
// declines ends with HA false, Size "S" and self-signed certificates.
bool askAdvancedConfig(Asking asking, Platform platform, ConfigData& data) {
  const PlatformTexts& texts = textsFor(platform);
  data.advancedConfigEnabled =
      ask(asking, {keys::kAdvancedConfiguration}, promptBool,
          "Would you like to enable advanced configuration ", docLink(texts.advancedAnchor));
  asking.console.blank();
  if (!data.advancedConfigEnabled) applyDeclinedDefaults(data, texts.declinedHA);
  return data.advancedConfigEnabled;
}

// A no here changes nothing else in the record; the caller uses the result to decide whether the
// second-level blocks are asked.
bool askMoreAdvancedConfig(Asking asking, ConfigData& data) {
  data.MoreadvancedConfigEnabled = ask(asking, {keys::kMoreAdvancedConfiguration}, promptBool,
                                       "Would you like to enable More advanced configuration ",
                                       docLink("#more-advanced-configurations"));
  asking.console.blank();
  return data.MoreadvancedConfigEnabled;
}

// When blanksInsideSizeLoop is false, one spacing line comes before the size loop and one after
// it. When it is true (GKE), each prompt has a line before and after it, so a refused "x" prints
// blank, prompt, blank, the refusal, the link, then blank and the prompt again.
void askHAAndSize(Asking asking, Platform platform, ConfigData& data) {
  Console& console = asking.console;
  const PlatformTexts& texts = textsFor(platform);
  data.HA = ask(asking, {keys::kHighAvailability}, promptBool,
                "Do you want to create a High-Availability (HA) controller? ",
                docLink("#high-availability-ha-controller"));
  if (!texts.blanksInsideSizeLoop) console.blank();
  data.Size = ask(asking, {keys::kControllerSize}, [&](Console& console) {
    for (;;) {
      if (texts.blanksInsideSizeLoop) console.blank();
      std::string size =
          sizeLetter(promptWithDefault(console, texts.sizePrompt, texts.sizeDefault));
      if (texts.blanksInsideSizeLoop) console.blank();
      if (!size.empty()) return size;
      // The refusal and the link stay inside the callback, so ask receives only the accepted
      // letter.
      printPlain(console, "Invalid size. Please enter 'S', 'M', or 'L'.");
      // sic: intended
      printPlain(console, docLink("#controller-size", "Visit [", "] for more info"));
    }
  });
  if (!texts.blanksInsideSizeLoop) console.blank();
}

void askCustomRegistry(Asking asking, Platform platform, ConfigData& data) {
  Console& console = asking.console;
  data.CustomRegistryEnabled =
      ask(asking, {keys::kCustomRegistry}, promptBool,
          "Would you like to configure controller with custom registry ", docLink("#enabled"));
  console.blank();
  if (!data.CustomRegistryEnabled) return;
  // The type is lower-cased with lowerAscii, so "ECR" is accepted and stored as "ecr". The spacing
  // line comes before the test, so every answer, accepted or not, is followed by one.
  data.RegistryType = ask(asking, {keys::kRegistryType}, [&](Console& console) {
    for (;;) {
      // Stored lower-cased: the type is one of two ASCII words.
      std::string type = lowerAscii(promptNonEmpty(
          console, "Provide the registry type (ecr/jfrog): ", docLink("#registry-type")));
      console.blank();
      if (type == "ecr" || type == "jfrog") return type;
      printPlain(console, "Invalid registry type. Please enter 'ecr' or 'jfrog'.");
      if (textsFor(platform).blankAfterBadRegistryType) console.blank();
    }
  });
  // Only "ecr" or "jfrog" can come out of the loop, so exactly one of these branches runs.
  if (data.RegistryType == "ecr") {
    data.ECREndpoint = ask(asking, {keys::kEcrEndpoint}, promptECREndpoint,
                           "  Provide AWS ECR endpoint : ", docLink("#registry-endpoint"));
    console.blank();
    data.ECRroleArn =
        ask(asking, {keys::kEcrRoleArn}, promptIAMRoleARN, "  Provide ECR IRSA role arn : ", "");
    console.blank();
    data.ECRRegion =
        ask(asking, {keys::kEcrRegion}, promptNonEmpty, "  Provide AWS ECR region : ", "");
    console.blank();
  } else if (data.RegistryType == "jfrog") {
    data.JfrogEndpoint = ask(asking, {keys::kJfrogEndpoint}, promptNonEmpty,
                             "  Provide JFrog endpoint : ", docLink("#registry-endpoint"));
    console.blank();
    data.JfrogUserName = ask(asking, {keys::kJfrogUserName}, promptNonEmpty,
                             "  Provide JFrog user name : ", docLink("#registry-username"));
    console.blank();
    data.JfrogUserPassword =
        ask(asking, {keys::kJfrogPassword}, promptPassword, "  Provide JFrog user password : ");
    console.blank();
  }
}

// Both branches store into DatabaseEndpoint; only the key and the check differ. GKE uses
// database-ip-address with promptIP, and the other platforms use database-endpoint with
// promptdatabaseEndpoint.
void askExternalDatabase(Asking asking, Platform platform, ConfigData& data) {
  Console& console = asking.console;
  const PlatformTexts& texts = textsFor(platform);
  data.ExternalDatabseEnabled = ask(asking, {keys::kExternalDatabase}, promptBool,
                                    texts.databasePrompt, docLink("#enable-external-database"));
  console.blank();
  if (!data.ExternalDatabseEnabled) return;
  // RDS is reached by its host name (or an address); Cloud SQL by its private address only.
  if (platform == Platform::kGKE) {
    data.DatabaseEndpoint = ask(asking, {keys::kDatabaseIpAddress}, promptIP,
                                texts.databaseHostPrompt, docLink("#database-host"));
  } else {
    data.DatabaseEndpoint = ask(asking, {keys::kDatabaseEndpoint}, promptdatabaseEndpoint,
                                texts.databaseHostPrompt, docLink("#database-host"));
  }
  console.blank();
}

// Returns CertsEnable so the caller can decide whether to ask for the certificate and its key.
bool askHasCertificates(Asking asking, ConfigData& data) {
  data.CertsEnable =
      ask(asking, {keys::kSslCertificates}, promptBool,
          "Do you have SSL certificates for the provided fully qualified domain name (FQDN) ",
          docLink("#ssl-certificates-configuration"));
  asking.console.blank();
  return data.CertsEnable;
}

// The certificate is checked against data.StarDomain and the trust store, so askOpening must have
// filled the FQDN first; the key is asked only after the certificate has been accepted.
void askOwnCertificate(Asking asking, TrustStore& trust, ConfigData& data) {
  Console& console = asking.console;
  data.ConsoleCertificate =
      ask(asking, {keys::kCertificate}, promptBase64Cert,
          "Provide the base64 encoded FQDN certificate: ", data.StarDomain, trust);
  console.blank();
  data.ConsoleKey = ask(asking, {keys::kPrivateKey}, promptBase64Key,
                        "Provide the base64 encoded FQDN private key: ");
  console.blank();
}

// Both branches store into IrsaRoleArn. GKE asks for a service account under irsa-service-account,
// and the others ask for a role ARN under irsa-role-arn.
void askIrsa(Asking asking, Platform platform, ConfigData& data) {
  Console& console = asking.console;
  data.IrsaRoleEnabled = ask(asking, {keys::kIrsa}, promptBool,
                             "Configure IRSA role to provision clusters ", docLink("#enable-irsa"));
  console.blank();
  if (!data.IrsaRoleEnabled) return;
  if (platform == Platform::kGKE) {
    data.IrsaRoleArn = ask(asking, {keys::kIrsaServiceAccount}, promptGKEServiceAccount,
                           " Provide the IRSA service account arn : ", docLink("#irsa-role-arn"));
  } else {
    data.IrsaRoleArn = ask(asking, {keys::kIrsaRoleArn}, promptIAMRoleARN,
                           " Provide the IRSA role arn : ", docLink("#irsa-role-arn"));
  }
  console.blank();
}

// The backup name is asked only when restoring, but the bucket and region are asked either way.
// EKS gives BackupRoleARN a role ARN and GKE a service account; air-gapped asks neither, so the
// field keeps whatever the record held.
void askBackupRestore(Asking asking, Platform platform, ConfigData& data) {
  Console& console = asking.console;
  const PlatformTexts& texts = textsFor(platform);
  data.BackupRestoreEnabled = ask(asking, {keys::kBackupRestore}, promptBool,
                                  texts.backupEnablePrompt, docLink(texts.backupEnableAnchor));
  console.blank();
  if (!data.BackupRestoreEnabled) return;
  data.Restore =
      ask(asking, {keys::kRestore}, promptBool, texts.restorePrompt, docLink("#enable-restore"));
  console.blank();
  if (data.Restore) {
    data.RestoreFolderName =
        ask(asking, {keys::kRestoreBackupName}, promptNonEmpty, texts.backupNamePrompt,
            docLink("#restore-folder-name", "Visit [", "] for mmore info."));  // sic: intended
    console.blank();
  }
  data.BucketName = ask(asking, {keys::kBackupBucket}, promptNonEmpty, texts.backupBucketPrompt,
                        docLink("#storage-container-for-backup"));
  console.blank();
  data.Region = ask(asking, {keys::kBackupRegion}, promptNonEmpty,
                    " Provide the backup bucket region : ", docLink("#backup-region"));
  console.blank();
  if (platform == Platform::kEKS) {
    data.BackupRoleARN =
        ask(asking, {keys::kBackupRoleArn}, promptIAMRoleARN,
            " Provide the backup IAM role arn : ", docLink("#backup-iam-role-arn"));
    console.blank();
  } else if (platform == Platform::kGKE) {
    data.BackupRoleARN =
        ask(asking, {keys::kBackupServiceAccount}, promptGKEServiceAccount,
            " Provide the backup service account arn : ", docLink("#backup-iam-role-arn"));
    console.blank();
  }
}

// Only GKE asks for the storage account key, and asks it before the bucket. The role ARN is asked
// on every platform, with the IAM role ARN check.
void askTsdbBackup(Asking asking, Platform platform, ConfigData& data) {
  Console& console = asking.console;
  data.TsdbBackupEnabled =
      ask(asking, {keys::kTsdbBackup}, promptBool, "Would you like to configure the TSDB backup ",
          docLink("#enable-tsdb-backup", "Vsit ["));  // sic: intended
  console.blank();
  if (!data.TsdbBackupEnabled) return;
  if (platform == Platform::kGKE) {
    data.GkeStorageAccountKey = ask(asking, {keys::kStorageAccountKey}, promptSecret,
                                    " Provide the storage account key : ", "");
    console.blank();
  }
  data.TsdbBackupBucket =
      ask(asking, {keys::kTsdbBackupBucket}, promptNonEmpty,
          " Provide the TSDB backup bucket name : ", docLink("#storage-container-for-backup_1"));
  console.blank();
  data.TsdbBackupBucketRegion =
      ask(asking, {keys::kTsdbBackupRegion}, promptNonEmpty,
          " Provide the TSDB backup bucket region : ", docLink("#backup-region_1"));
  console.blank();
  data.TsdbBackupRoleARN = ask(asking, {keys::kTsdbBackupRoleArn}, promptIAMRoleARN,
                               " Provide the TSDB backup role arn : ", docLink("#backup-role-arn"));
  console.blank();
}

// A count of 0 asks no items but leaves NamespaceLabelsEnabled true with an empty list. Labels are
// appended, so entries already in the record come first.
void askNamespaceLabels(Asking asking, ConfigData& data) {
  Console& console = asking.console;
  data.NamespaceLabelsEnabled =
      ask(asking, {keys::kEnableNamespaceLabels}, promptBool,
          "Would you like to configure namespace labels : ", docLink("#enable-namespace-labels"));
  console.blank();
  if (!data.NamespaceLabelsEnabled) return;
  int64_t count =
      askCount(asking, keys::kNamespaceLabels, " How many namespace labels do you want to add : ");
  for (int64_t i = 1; i <= count; ++i) {
    console.print("Namespace Label " + std::to_string(i) + ":\n");
    // i is 64-bit but the key's item number is an int, so counts above INT32_MAX give every later
    // item the number INT32_MAX rather than wrapping to a negative value.
    const int item = static_cast<int>(std::min<int64_t>(i, INT32_MAX));
    NamespaceLabel label;
    label.Key = ask(asking, {keys::kNamespaceLabels, item, "key"}, promptNonEmpty,
                    "  Provide the namespace label key : ", docLink("#label-key"));
    label.Value = ask(asking, {keys::kNamespaceLabels, item, "value"}, promptNonEmpty,
                      "  Provide the namespace label value : ", docLink("#label-value"));
    data.NamespaceLabels.push_back(std::move(label));
    console.blank();
  }
}

// The operator prompt has a spacing line before and after it, the effect prompt only before. Both
// answers are compared exactly, unlike the lower-cased registry type.
void askPodTolerations(Asking asking, Platform platform, ConfigData& data) {
  Console& console = asking.console;
  const PlatformTexts& texts = textsFor(platform);
  data.PodTolerationsEnabled =
      ask(asking, {keys::kEnablePodTolerations}, promptBool,
          "Would you like to configure pod tolerations : ", docLink("#enable-pod-tolerations"));
  console.blank();
  if (!data.PodTolerationsEnabled) return;
  int64_t count =
      askCount(asking, keys::kPodTolerations, " How many tolerations do you want to add : ");
  for (int64_t i = 1; i <= count; ++i) {
    console.print("Toleration " + std::to_string(i) + ":\n");
    const int item = static_cast<int>(std::min<int64_t>(i, INT32_MAX));
    Toleration toleration;
    toleration.Key = ask(asking, {keys::kPodTolerations, item, "key"}, promptNonEmpty,
                         texts.tolerationKeyPrompt, docLink("#toleration-key"));
    toleration.Operator =
        ask(asking, {keys::kPodTolerations, item, "operator"}, [&](Console& console) {
          for (;;) {
            console.blank();
            std::string op = promptNonEmpty(console, texts.tolerationOperatorPrompt,
                                            docLink("#toleration-operator"));
            console.blank();
            // The match is case-sensitive, so "exists" is refused and the question is asked again.
            if (op == "Exists" || op == "Equal") return op;
            printPlain(console, texts.badOperatorLine);
          }
        });
    toleration.Value = ask(asking, {keys::kPodTolerations, item, "value"}, promptNonEmpty,
                           "  Provide  pod toleration value : ", docLink("#toleration-value"));
    toleration.Effect = ask(asking, {keys::kPodTolerations, item, "effect"}, [&](Console& console) {
      for (;;) {
        console.blank();
        std::string effect = promptNonEmpty(
            console, "  Provide  pod toleration effect (NoSchedule/PreferNoSchedule/NoExecute): ",
            docLink("#toleration-effect"));
        // Only these three exact spellings are accepted; any other answer prints the platform's
        // refusal line and asks again.
        if (effect == "NoSchedule" || effect == "PreferNoSchedule" || effect == "NoExecute") {
          return effect;
        }
        printPlain(console, texts.badEffectLine);
      }
    });
    // Appended after any tolerations already in the record; items are numbered from 1 in both the
    // printed heading and the key.
    data.Tolerations.push_back(std::move(toleration));
  }
}
