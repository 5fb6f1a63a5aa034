// One row per platform: what the command line, the interview, the document and the tests know
// of it. Everything that differs between the platforms is in its row.
#pragma once

#include <array>
#include <string_view>

#include "document/config_data.h"
#include "document/layouts.h"
#include "interview/ask.h"
#include "interview/flags.h"
#include "pki/trust_store.h"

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
  /// The size question and the size it offers.
  std::string_view sizePrompt;
  std::string_view sizeDefault;
  /// Spacing lines around every size question, rather than once around the whole loop.
  bool blanksInsideSizeLoop;
  /// A spacing line after a refused registry type.
  bool blankAfterBadRegistryType;
  /// The external-database gate and host question; empty where no database is asked.
  std::string_view databasePrompt;
  std::string_view databaseHostPrompt;
  /// The database host is a private IPv4 address only, not an endpoint name.
  bool databaseByAddress;
  /// The identity asked for IRSA and for backups.
  CloudIdentity identity;
  /// The time-series backup asks for the storage account's key first.
  bool asksStorageAccountKey;
  std::string_view backupEnablePrompt;
  std::string_view backupEnableAnchor;
  std::string_view restorePrompt;
  std::string_view backupNamePrompt;
  std::string_view backupBucketPrompt;
  std::string_view tolerationKeyPrompt;
  std::string_view tolerationOperatorPrompt;
  std::string_view badOperatorLine;
  std::string_view badEffectLine;
};

/// One platform's row.
struct Platform {
  /// The command's name, also the stem of the platform's answer scripts and golden files.
  std::string_view name;
  /// The command's short and long help.
  std::string_view shortHelp;
  std::string_view longHelp;
  Interview interview;
  /// The document's layout.
  const Layout& layout;
  PlatformTexts texts;
};

/// The EKS row.
extern const Platform kEKSPlatform;
/// The GKE row.
extern const Platform kGKEPlatform;
/// The air-gapped row (`baremetal`).
extern const Platform kBaremetalPlatform;

/// Every row, in the order the command tree attaches the commands.
inline constexpr std::array<const Platform*, 3> kPlatforms = {&kBaremetalPlatform, &kEKSPlatform,
                                                              &kGKEPlatform};

/// The interviews of the rows; callers reach them through the rows.
ConfigData askEKS(Asking asking, const InterviewFlags& flags, TrustStore& trust);
ConfigData askGKE(Asking asking, const InterviewFlags& flags, TrustStore& trust);
ConfigData askBaremetal(Asking asking, const InterviewFlags& flags, TrustStore& trust);
