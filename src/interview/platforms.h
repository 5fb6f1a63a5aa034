// One row per platform: what the command line, the interview, the document and the tests know
// of it. Everything that differs between the platforms is in its row.
#pragma once

#include <string_view>

#include "interview/ask.h"
#include "interview/flags.h"
#include "pki/trust_store.h"

// Only the modules that fill or render the record see its fields: a new field rebuilds them alone.
struct ConfigData;
struct Layout;

/// Asks a platform's questions through `asking` and returns the filled record, with the defaults
/// of the blocks the operator declined. Touches no file. Lets InputEnded through.
using Interview = ConfigData (*)(Asking asking, const InterviewFlags& flags, TrustStore& trust);

/// Who the controller acts as towards the platform's own services (IRSA, backup).
enum class CloudIdentity { kNone, kIAMRole, kServiceAccount };

/// What the shared steps say and ask differently on a platform.
struct PlatformTexts {
  /// The help anchor of the advanced-configuration gate.
  std::string_view advancedAnchor;
  /// Whether a declined advanced configuration leaves the controller highly available.
  bool declinedHA;
  /// The size question.
  std::string_view sizePrompt;
  /// The size the question offers.
  std::string_view sizeDefault;
  /// Spacing lines around every size question, rather than once around the whole loop.
  bool blanksInsideSizeLoop;
  /// A spacing line after a refused registry type.
  bool blankAfterBadRegistryType;
  /// The external-database gate; empty where no database is asked.
  std::string_view databasePrompt;
  /// The database's host question.
  std::string_view databaseHostPrompt;
  /// The database host is a private IPv4 address only, not an endpoint name.
  bool databaseByAddress;
  /// The identity asked for IRSA and for backups.
  CloudIdentity identity;
  /// The time-series backup asks for the storage account's key first.
  bool asksStorageAccountKey;
  /// The backup gate.
  std::string_view backupEnablePrompt;
  /// The help anchor of the backup gate.
  std::string_view backupEnableAnchor;
  /// The restore question.
  std::string_view restorePrompt;
  /// The question for the backup to restore from.
  std::string_view backupNamePrompt;
  /// The question for the backups' bucket.
  std::string_view backupBucketPrompt;
  /// A toleration's key question.
  std::string_view tolerationKeyPrompt;
  /// A toleration's operator question.
  std::string_view tolerationOperatorPrompt;
  /// The refusal of a toleration's operator.
  std::string_view badOperatorLine;
  /// The refusal of a toleration's effect.
  std::string_view badEffectLine;
};

/// One platform's row.
struct Platform {
  /// The command's name, also the stem of the platform's answer scripts and golden files.
  std::string_view name;
  /// The command's short help.
  std::string_view shortHelp;
  /// The command's long help.
  std::string_view longHelp;
  /// The platform's questions.
  Interview interview;
  /// The document's layout.
  const Layout& layout;
  /// What the shared steps say and ask differently here.
  PlatformTexts texts;
};

/// The EKS row.
extern const Platform kEKSPlatform;
/// The GKE row.
extern const Platform kGKEPlatform;
/// The air-gapped row (`baremetal`).
extern const Platform kBaremetalPlatform;

/// The EKS row's interview; callers reach it through the row.
ConfigData askEKS(Asking asking, const InterviewFlags& flags, TrustStore& trust);
/// The GKE row's interview; callers reach it through the row.
ConfigData askGKE(Asking asking, const InterviewFlags& flags, TrustStore& trust);
/// The air-gapped row's interview; callers reach it through the row.
ConfigData askBaremetal(Asking asking, const InterviewFlags& flags, TrustStore& trust);
