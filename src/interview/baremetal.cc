#include "interview/baremetal.h"

#include "console/prompts.h"
#include "document/layouts.h"
#include "interview/steps.h"

ConfigData askBaremetal(Console& console, const InterviewFlags& flags) {
  ConfigData data;
  askOpening(console, flags, data);
  data.advancedConfigEnabled =
      promptBool(console, "Would you like to enable advanced configuration ",
                 docLink("#advanced-configurations"));
  console.blank();
  if (!data.advancedConfigEnabled) {
    // Unlike the cloud platforms, a declined air-gapped installation is not highly available.
    applyDeclinedDefaults(data, /*ha=*/false);
    return data;
  }

  askHAAndSize(console, Platform::Airgap, data);
  data.GenerateSelfSignedCerts = promptBool(
      console, "Do you want to generate self signed certificates for the provided FQDN? ",
      docLink("#ssl-certificates-configuration"));
  console.blank();
  if (!data.GenerateSelfSignedCerts) askOwnCertificate(console, data);

  data.MoreadvancedConfigEnabled =
      promptBool(console, "Would you like to enable More advanced configuration ",
                 docLink("#more-advanced-configurations"));
  console.blank();
  if (data.MoreadvancedConfigEnabled) {
    askBackupRestore(console, Platform::Airgap, data);
    askNamespaceLabels(console, data);
    askPodTolerations(console, Platform::Airgap, data);
  }
  return data;
}

int baremetalYAML(Console& console, const InterviewFlags& flags) {
  ConfigData data = askBaremetal(console, flags);
  return writeDocument(console, data, airgapLayout, flags);
}
