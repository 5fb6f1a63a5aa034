#include "interview/baremetal.h"

#include "interview/steps.h"
#include "prompts/prompts.h"

ConfigData askBaremetal(Console& console, const InterviewFlags& flags, TrustStore& trust) {
  ConfigData data;
  askOpening(console, flags, data);
  if (!askAdvancedConfig(console, Platform::kAirgap, data)) return data;

  askHAAndSize(console, Platform::kAirgap, data);
  data.GenerateSelfSignedCerts = promptBool(
      console, "Do you want to generate self signed certificates for the provided FQDN? ",
      docLink("#ssl-certificates-configuration"));
  console.blank();
  if (!data.GenerateSelfSignedCerts) askOwnCertificate(console, trust, data);

  if (askMoreAdvancedConfig(console, data)) {
    askBackupRestore(console, Platform::kAirgap, data);
    askNamespaceLabels(console, data);
    askPodTolerations(console, Platform::kAirgap, data);
  }
  return data;
}
