#include "interview/gke.h"

#include "interview/questions.h"
#include "interview/steps.h"
#include "prompts/pattern_prompts.h"
#include "prompts/prompts.h"

ConfigData askGKE(Asking asking, const InterviewFlags& flags, TrustStore& trust) {
  Console& console = asking.console;
  ConfigData data;
  askOpening(asking, flags, data);
  data.NFSServerAddress = ask(asking, {keys::kNfsServerAddress}, promptIP,
                              "Provide the Filestore NFS IP address : ", docLink("#nfs-server"));
  console.blank();

  if (!askAdvancedConfig(asking, Platform::kGKE, data)) return data;

  askHAAndSize(asking, Platform::kGKE, data);
  askCustomRegistry(asking, Platform::kGKE, data);
  askExternalDatabase(asking, Platform::kGKE, data);

  // No GKE path puts TLS on an external load balancer: ExternalLB stays false as the record was
  // made, whether the certificates are the operator's own or self-signed.
  data.GenerateSelfSignedCerts = !askHasCertificates(asking, data);
  if (data.CertsEnable) askOwnCertificate(asking, trust, data);
  askIrsa(asking, Platform::kGKE, data);

  if (askMoreAdvancedConfig(asking, data)) {
    askBackupRestore(asking, Platform::kGKE, data);
    askTsdbBackup(asking, Platform::kGKE, data);
    askNamespaceLabels(asking, data);
    askPodTolerations(asking, Platform::kGKE, data);
  }
  return data;
}
