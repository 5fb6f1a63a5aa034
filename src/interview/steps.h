// The stretches of dialogue that two or three platforms share, written once with the platform as
// a parameter. Each step asks through the prompt routines, stores the answers in the record and
// writes the spacing lines (Console::blank) where the dialogue places them.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "document/config_data.h"
#include "document/layouts.h"
#include "interview/flags.h"

/// The platform an interview is for; the shared steps differ between them in a few texts, help
/// anchors and spacing lines.
enum class Platform { EKS, GKE, Airgap };

/// The help line of a question: "Visit [<docs>/selfhosted/setupsmith_parameters/<anchor>] for
/// more info.". `anchor` includes its "#". `opening` and `closing` replace "Visit [" and
/// "] for more info." for the few questions whose help line is worded differently.
std::string docLink(std::string_view anchor, std::string_view opening = "Visit [",
                    std::string_view closing = "] for more info.");

/// Step A: the FQDN, then the super-user: asked (with -u) or taken from the flags, the password
/// base64-encoded exactly once either way.
void askOpening(Console& console, const InterviewFlags& flags, ConfigData& data);

/// Step B: high availability, then the controller size until it is S, M or L (any case). GKE
/// offers "M" as the default and spaces the size loop differently.
void askHAAndSize(Console& console, Platform platform, ConfigData& data);

/// Step C (EKS and GKE): the custom registry and, when wanted, its type (ecr or jfrog, any case,
/// stored in lower case) and its endpoint and credentials.
void askCustomRegistry(Console& console, Platform platform, ConfigData& data);

/// Step D: the operator's certificate, verified for `data.StarDomain`, and its private key.
void askOwnCertificate(Console& console, ConfigData& data);

/// Step E: backup and restore. The backup identity is asked on EKS (IAM role) and GKE (service
/// account) only.
void askBackupRestore(Console& console, Platform platform, ConfigData& data);

/// Step F (EKS and GKE): the time-series database backup; GKE asks for the storage key first.
void askTsdbBackup(Console& console, Platform platform, ConfigData& data);

/// Step G: the namespace labels. A negative count is refused and asked again; the list grows
/// one answered entry at a time, so no count can reserve memory in advance.
void askNamespaceLabels(Console& console, ConfigData& data);

/// Step H: the pod tolerations, with case-sensitive operator and effect loops. Counts as in
/// askNamespaceLabels.
void askPodTolerations(Console& console, Platform platform, ConfigData& data);

/// The end of every interview: writes `data` through `layout` to the path derived from
/// `flags.outputPath`, prints the writer's one line, and returns the exit status: 0 when the
/// document was written, 2 when it could not be.
int writeDocument(Console& console, ConfigData& data, const Layout& layout,
                  const InterviewFlags& flags);
