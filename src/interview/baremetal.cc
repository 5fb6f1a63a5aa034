/*
 * Runs the bare-metal interview: the opening questions, then, only if advanced configuration is
 * accepted, HA and size and the certificate choice. A second gate adds backup and restore,
 * namespace labels and pod tolerations.
 */
#include "interview/platforms.h"
#include "interview/questions.h"
#include "interview/steps.h"
#include "prompts/prompts.h"

ConfigData askBaremetal(Asking asking, const InterviewFlags& flags, TrustStore& trust) {
  ConfigData data;
  askOpening(asking, flags, data);
  if (!askAdvancedConfig(asking, kBaremetalPlatform, data)) return data;

  askHAAndSize(asking, kBaremetalPlatform, data);
  data.GenerateSelfSignedCerts =
      ask(asking, {keys::kGenerateSelfSignedCertificates}, promptBool,
          "Do you want to generate self signed certificates for the provided FQDN? ",
          docLink("#ssl-certificates-configuration"));
  asking.console.blank();
  // An own certificate is asked for only when self-signed generation is declined; otherwise the
  // certificate and key keep the record's defaults.
  if (!data.GenerateSelfSignedCerts) askOwnCertificate(asking, trust, data);

  if (askMoreAdvancedConfig(asking, data)) {
    askBackupRestore(asking, kBaremetalPlatform, data);
    askNamespaceLabels(asking, data);
    askPodTolerations(asking, kBaremetalPlatform, data);
  }
  return data;
}
