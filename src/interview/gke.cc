#include "interview/gke.h"

#include "interview/questions.h"
#include "interview/steps.h"
#include "prompts/pattern_prompts.h"
#include "prompts/prompts.h"

ConfigData askGKE(Dialogue dialogue, const InterviewFlags& flags, TrustStore& trust) {
  Console& console = dialogue.console;
  ConfigData data;
  askOpening(dialogue, flags, data);
  data.NFSServerAddress = ask(dialogue, {keys::kNfsServerAddress}, promptIP,
                              "Provide the Filestore NFS IP address : ", docLink("#nfs-server"));
  console.blank();

  if (!askAdvancedConfig(dialogue, Platform::kGKE, data)) return data;

  askHAAndSize(dialogue, Platform::kGKE, data);
  askCustomRegistry(dialogue, Platform::kGKE, data);
  askExternalDatabase(dialogue, Platform::kGKE, data);

  // No GKE path puts TLS on an external load balancer: ExternalLB stays false as the record was
  // made, whether the certificates are the operator's own or self-signed.
  data.GenerateSelfSignedCerts = !askHasCertificates(dialogue, data);
  if (data.CertsEnable) askOwnCertificate(dialogue, trust, data);
  askIrsa(dialogue, Platform::kGKE, data);

  if (askMoreAdvancedConfig(dialogue, data)) {
    askBackupRestore(dialogue, Platform::kGKE, data);
    askTsdbBackup(dialogue, Platform::kGKE, data);
    askNamespaceLabels(dialogue, data);
    askPodTolerations(dialogue, Platform::kGKE, data);
  }
  return data;
}
