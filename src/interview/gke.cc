#include "interview/gke.h"

#include "interview/steps.h"
#include "prompts/pattern_prompts.h"
#include "prompts/prompts.h"

ConfigData askGKE(Console& console, const InterviewFlags& flags, TrustStore& trust) {
  ConfigData data;
  askOpening(console, flags, data);
  data.NFSServerAddress =
      promptIP(console, "Provide the Filestore NFS IP address : ", docLink("#nfs-server"));
  console.blank();

  if (!askAdvancedConfig(console, Platform::kGKE, data)) return data;

  askHAAndSize(console, Platform::kGKE, data);
  askCustomRegistry(console, Platform::kGKE, data);
  askExternalDatabase(console, Platform::kGKE, data);

  // No GKE path puts TLS on an external load balancer: ExternalLB stays false as the record was
  // made, whether the certificates are the operator's own or self-signed.
  data.GenerateSelfSignedCerts = !askHasCertificates(console, data);
  if (data.CertsEnable) askOwnCertificate(console, trust, data);
  askIrsa(console, Platform::kGKE, data);

  if (askMoreAdvancedConfig(console, data)) {
    askBackupRestore(console, Platform::kGKE, data);
    askTsdbBackup(console, Platform::kGKE, data);
    askNamespaceLabels(console, data);
    askPodTolerations(console, Platform::kGKE, data);
  }
  return data;
}
