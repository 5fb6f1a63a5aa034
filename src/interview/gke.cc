#include "interview/platforms.h"
#include "interview/questions.h"
#include "interview/steps.h"
#include "prompts/pattern_prompts.h"
#include "prompts/prompts.h"

ConfigData askGKE(Asking asking, const InterviewFlags& flags, TrustStore& trust) {
  Console& console = asking.console;
  ConfigData data;
  askOpening(asking, flags, data);
  data.NFSServerAddress = ask(asking, {keys::kNFSServerAddress}, promptIP,
                              "Provide the Filestore NFS IP address : ", docLink("#nfs-server"));
  console.blank();

  if (!askAdvancedConfig(asking, kGKEPlatform, data)) return data;

  askHAAndSize(asking, kGKEPlatform, data);
  askCustomRegistry(asking, kGKEPlatform, data);
  askExternalDatabase(asking, kGKEPlatform, data);

  // No GKE path puts TLS on an external load balancer: ExternalLB stays false as the record was
  // made, whether the certificates are the operator's own or self-signed.
  data.GenerateSelfSignedCerts = !askHasCertificates(asking, data);
  if (data.CertsEnable) askOwnCertificate(asking, trust, data);
  askIRSA(asking, kGKEPlatform, data);

  if (askMoreAdvancedConfig(asking, data)) {
    askBackupRestore(asking, kGKEPlatform, data);
    askTSDBBackup(asking, kGKEPlatform, data);
    askNamespaceLabels(asking, data);
    askPodTolerations(asking, kGKEPlatform, data);
  }
  return data;
}
