/*
 * Defines the three platform rows that the command line and the interviews choose from. Each row
 * pairs a command name and its help texts with an interview function, a document layout and a
 * PlatformTexts record. That record holds the wording and the behaviour switches the shared steps
 * read for the platform. Several GKE and baremetal text fields copy a value by naming a member of
 * an earlier record, so kEKSTexts must be defined before kGKETexts, and both before
 * kBaremetalTexts. The EKS and GKE rows share one long help text, while the baremetal row spells
 * out its own.
 */
#include "interview/platforms.h"

#include "document/layouts.h"

namespace {

// sic: intended
constexpr std::string_view kEKSAndGKELong =
    "Generate a configuration YAML file based on user input. By default, the file is named "
    "'config.yaml' and located in the current directory. Use the -o/--output flag to specify a "
    "different path.";

// Used by the EKS and baremetal records; GKE asks with its own shorter prompt that gives no CPU or
// memory figures.
constexpr std::string_view kLongSizePrompt =
    "Select the size of your controller deployment (Small/S: 16 CPU/64GB, Medium/M: 32 CPU/64GB, "
    "Large/L: 48 CPU/72GB):";

// EKS spaces the size loop once, not around each prompt, adds no line after a refused registry
// type, asks the database host as an endpoint name and uses IAM roles as its identity.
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
    // RDS is reached by its host name or an address.
    .databaseByAddress = false,
    .identity = CloudIdentity::kIAMRole,
    .asksStorageAccountKey = false,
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

// GKE frames each size prompt with spacing lines and adds one after a refused registry type. Its
// backup gate, restore, toleration and refusal wording is read from the EKS record, while its
// backup-name and bucket prompts are its own.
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
    // Cloud SQL is reached by its private address only.
    .databaseByAddress = true,
    .identity = CloudIdentity::kServiceAccount,
    .asksStorageAccountKey = true,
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

// The empty database prompts mark a platform that asks no database. The backup-name and bucket
// prompts come from EKS, so the bucket question names S3 here too. The toleration prompts have no
// space before the colon, and the refusal lines are indented by three spaces.
constexpr PlatformTexts kBaremetalTexts = {
    .advancedAnchor = kGKETexts.advancedAnchor,
    // Unlike the cloud platforms, a declined air-gapped installation is not highly available.
    .declinedHA = false,
    .sizePrompt = kLongSizePrompt,
    .sizeDefault = "S",
    .blanksInsideSizeLoop = false,
    .blankAfterBadRegistryType = false,
    // No external database is asked for an air-gapped installation, and no cloud identity.
    .databasePrompt = "",
    .databaseHostPrompt = "",
    .databaseByAddress = false,
    .identity = CloudIdentity::kNone,
    .asksStorageAccountKey = false,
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

}  // namespace

// layout is a reference member, so the row refers to eksLayout itself; texts is a value member, so
// the row holds its own copy of kEKSTexts.
constexpr Platform kEKSPlatform = {
    .name = "eks",
    .shortHelp = "Generates a configuration YAML file for EKS controller",
    .longHelp = kEKSAndGKELong,
    .interview = askEKS,
    .layout = eksLayout,
    .texts = kEKSTexts,
};

// Shares kEKSAndGKELong with the EKS row; its size default "M" reaches the user only through the
// size question.
constexpr Platform kGKEPlatform = {
    .name = "gke",
    .shortHelp = "Generates a configuration YAML file for GKE controller",
    .longHelp = kEKSAndGKELong,
    .interview = askGKE,
    .layout = gkeLayout,
    .texts = kGKETexts,
};

// The command is named baremetal, but its layout is airgapLayout and its texts are
// kBaremetalTexts.
constexpr Platform kBaremetalPlatform = {
    .name = "baremetal",
    .shortHelp = "Generates a configuration YAML file for airgapped controller",
    // sic: intended
    .longHelp =
        "Generates a configuration YAML file based on user input. By default, the file is named "
        "'config.yaml' and located in the current directory. Use the -o/--output flag to specify "
        "a different path.",
    .interview = askBaremetal,
    .layout = airgapLayout,
    .texts = kBaremetalTexts,
};
