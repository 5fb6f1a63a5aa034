// The stretches of asking that the platforms share, written once; what differs is read from the
// platform's row. Each step asks through the prompt routines, stores the answers in the record and
// writes the spacing lines (Console::blank) where the dialogue places them.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "document/config_data.h"
#include "interview/ask.h"
#include "interview/flags.h"
#include "interview/platforms.h"
#include "pki/trust_store.h"

/// The help line of a question: "Visit [<docs>/selfhosted/setupsmith_parameters/<anchor>] for
/// more info.". `anchor` includes its "#". `opening` and `closing` replace "Visit [" and
/// "] for more info." for the few questions whose help line is worded differently.
std::string docLink(std::string_view anchor, std::string_view opening = "Visit [",
                    std::string_view closing = "] for more info.");

/// The FQDN, then the super-user: asked (with -u) or taken from the flags, the password
/// base64-encoded exactly once either way.
void askOpening(Asking asking, const InterviewFlags& flags, ConfigData& data);

/// The gate of the advanced configuration; returns the answer. Declined, the record gets the
/// defaults the installer expects, high availability as the row says.
bool askAdvancedConfig(Asking asking, const Platform& platform, ConfigData& data);

/// The gate of the further advanced configuration (backup, labels, tolerations); returns the
/// answer and changes nothing else.
bool askMoreAdvancedConfig(Asking asking, ConfigData& data);

/// High availability, then the controller size until it is S, M or L (any case), offered and
/// spaced as the row says.
void askHAAndSize(Asking asking, const Platform& platform, ConfigData& data);

/// The custom registry and, when wanted, its type (ecr or jfrog, any case, stored in lower case),
/// endpoint and credentials.
void askCustomRegistry(Asking asking, const Platform& platform, ConfigData& data);

/// Whether to use an external database and, when so, its host: an endpoint or an IPv4 address,
/// or an address only where the row says so.
void askExternalDatabase(Asking asking, const Platform& platform, ConfigData& data);

/// Whether the operator has SSL certificates for the FQDN; sets and returns
/// `data.CertsEnable` and nothing else.
bool askHasCertificates(Asking asking, ConfigData& data);

/// The operator's certificate, verified for `data.StarDomain`, and its private key.
void askOwnCertificate(Asking asking, TrustStore& trust, ConfigData& data);

/// Whether to provision clusters through an IRSA role and, when so, the row's identity for it.
void askIRSA(Asking asking, const Platform& platform, ConfigData& data);

/// Backup and restore, with the row's identity for the backups where it has one.
void askBackupRestore(Asking asking, const Platform& platform, ConfigData& data);

/// The time-series database backup, with the storage account's key first where the row asks it.
void askTSDBBackup(Asking asking, const Platform& platform, ConfigData& data);

/// The namespace labels. A negative count is refused and asked again; the list grows
/// one answered entry at a time, so no count can reserve memory in advance.
void askNamespaceLabels(Asking asking, ConfigData& data);

/// The pod tolerations, with case-sensitive operator and effect loops. Counts as in
/// askNamespaceLabels.
void askPodTolerations(Asking asking, const Platform& platform, ConfigData& data);
