#include "interview/baremetal.h"

#include "interview/questions.h"
#include "interview/steps.h"
#include "prompts/prompts.h"

ConfigData askBaremetal(Dialogue dialogue, const InterviewFlags& flags, TrustStore& trust) {
  ConfigData data;
  askOpening(dialogue, flags, data);
  if (!askAdvancedConfig(dialogue, Platform::kAirgap, data)) return data;

  askHAAndSize(dialogue, Platform::kAirgap, data);
  data.GenerateSelfSignedCerts =
      ask(dialogue, {keys::kGenerateSelfSignedCertificates}, promptBool,
          "Do you want to generate self signed certificates for the provided FQDN? ",
          docLink("#ssl-certificates-configuration"));
  dialogue.console.blank();
  if (!data.GenerateSelfSignedCerts) askOwnCertificate(dialogue, trust, data);

  if (askMoreAdvancedConfig(dialogue, data)) {
    askBackupRestore(dialogue, Platform::kAirgap, data);
    askNamespaceLabels(dialogue, data);
    askPodTolerations(dialogue, Platform::kAirgap, data);
  }
  return data;
}
