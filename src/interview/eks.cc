/*
 * Runs the EKS interview over an Asking. The opening questions and the cluster's EFS, name, load
 * balancer role and subnets are always asked, and only then does the advanced-configuration gate
 * decide whether anything else is. Past that gate, shared steps and the local helpers fill the
 * record in a fixed order; each yes/no answer gates its own follow-up questions, and a console
 * blank line follows every question asked here. Declined blocks leave their fields at the record's
 * defaults, except that askCertificates sets GenerateSelfSignedCerts and ExternalLB on each of its
 * branches.
 */
#include <string>
#include <vector>

#include "interview/platforms.h"
#include "interview/questions.h"
#include "interview/steps.h"
#include "prompts/pattern_prompts.h"
#include "prompts/prompts.h"

namespace {

// The operator's choice between certificates held in ACM and own certificates decides both who
// generates the controller's certificate and whether an external load balancer terminates TLS.
void askCertificates(Asking asking, TrustStore& trust, ConfigData& data) {
  // askHasCertificates records the operator's answer in CertsEnable, which the branches below
  // read.
  Console& console = asking.console;
  askHasCertificates(asking, data);
  // Unless own certificates are given, the certificate and key stay empty, as the record was
  // made; so does the ACM ARN unless ACM is chosen.
  if (!data.CertsEnable) {
    // The operator has no certificates, so the controller generates its own and no external load
    // balancer terminates TLS.
    data.GenerateSelfSignedCerts = true;
    data.ExternalLB = false;
    return;
  }
  data.Certificates =
      ask(asking, {keys::kAWSACM}, promptBool, " Are you using AWS ACM for SSL certificates ",
          docLink("#ssl-certificates"));
  console.blank();
  // With ACM, an external load balancer terminates TLS with the certificate named by the ARN, and
  // the controller still generates a self-signed one. ConsoleCertificate and ConsoleKey stay
  // empty.
  if (data.Certificates) {
    data.GenerateSelfSignedCerts = true;
    data.ACMArn =
        ask(asking, {keys::kACMARN}, promptACMARN,
            " Provide the ACM ARN for the provided FQDN : ", docLink("#ssl-certificates"));
    console.blank();
    data.ExternalLB = true;
  } else {
    // With own certificates, nothing is generated, askOwnCertificate fills the certificate and key
    // with `trust` passed on to it, and the load balancer stays internal.
    data.GenerateSelfSignedCerts = false;
    askOwnCertificate(asking, trust, data);
    data.ExternalLB = false;
  }
}

// Asks about three independent services in order: OpenSearch, external DNS and karpenter. Each
// yes/no answer alone decides whether its follow-up questions are asked, and a no leaves those
// fields at their defaults.
void askServices(Asking asking, ConfigData& data) {
  Console& console = asking.console;
  data.OpensearchEnabled =
      ask(asking, {keys::kOpenSearch}, promptBool,
          "Would you like to configure AWS OpenSearch : ", docLink("#enable-opensearch"));
  console.blank();
  if (data.OpensearchEnabled) {
    data.OpensearchEndpoint =
        ask(asking, {keys::kOpenSearchEndpoint}, promptOpenSearchEndpoint,
            " Provide the OpenSearch endpoint : ", docLink("#opensearch-domain-endpoint"));
    console.blank();
    data.OpensearchUserName =
        ask(asking, {keys::kOpenSearchUserName}, promptNonEmpty,
            " Provide the OpenSearch user name : ", docLink("#opensearch-username"));
    console.blank();
    data.OpensearchUserPassword = ask(asking, {keys::kOpenSearchPassword}, promptPassword,
                                      " Provide the OpenSearch password : ");
    console.blank();
    data.OpensearchRegion = ask(asking, {keys::kOpenSearchRegion}, promptNonEmpty,
                                " Provide the OpenSearch region : ", docLink("#opensearch-region"));
    console.blank();
  }

  data.DNSEnabled = ask(asking, {keys::kExternalDNS}, promptBool,
                        "Would you like to configure the external DNS(Route53) ", "");
  console.blank();
  if (data.DNSEnabled) {
    data.DNSRoleArn =
        ask(asking, {keys::kDNSRoleARN}, promptIAMRoleARN, " Provide DNS IAM role arn : ", "");
    console.blank();
    data.HostedZoneID =
        ask(asking, {keys::kHostedZoneID}, promptNonEmpty, " Provide the hosted zone ID : ", "");
    console.blank();
  }

  data.KarepnterEnabled = ask(asking, {keys::kKarpenter}, promptBool,
                              "Would you like to configure karpenter service for the controller ",
                              docLink("#enable-karpenter"));
  console.blank();
  if (data.KarepnterEnabled) {
    data.KarepnterRoleARN =
        ask(asking, {keys::kKarpenterRoleARN}, promptIAMRoleARN,
            " Provide the karpenter role arn : ", docLink("#karpenter-role-arn"));
    console.blank();
    data.ClusterEndpoint =
        ask(asking, {keys::kEKSClusterEndpoint}, promptClusterEndpoint,
            " Provide the EKS cluster endpoint : ", docLink("#eks-cluster-endpoint"));
    console.blank();
  }
}

// Runs only behind the more-advanced gate in askEKS. EAAS and AMP each gate their own follow-up
// questions.
void askEAASAndAMP(Asking asking, ConfigData& data) {
  Console& console = asking.console;
  data.EAASEnabled = ask(asking, {keys::kEAAS}, promptBool,
                         "Would you like to configure EAAS service : ", docLink("#eaas-enable"));
  console.blank();
  if (data.EAASEnabled) {
    data.EAASBucketName =
        ask(asking, {keys::kEAASBucket}, promptNonEmpty,
            "Provide the s3 bucket name to save activity logs of EAAS service : ", "");
    console.blank();
    data.EAASBucketRegion = ask(asking, {keys::kEAASBucketRegion}, promptNonEmpty,
                                "Provide the EAAS bucket region : ", docLink("#s3-bucket-region"));
    console.blank();
    data.EAASRoleARN = ask(asking, {keys::kEAASRoleARN}, promptNonEmpty,
                           "Provide the EAAS role arn : ", docLink("#role-arn"));
    console.blank();
  }

  // sic: intended
  data.AMPEnabled =
      ask(asking, {keys::kAMP}, promptBool,
          "Would you like to configure Amazon Managed Prometheus for the controller ",
          docLink("#enable-amazon-managed-prometheus-amp", "Visit [", "] for more info"));
  console.blank();
  if (data.AMPEnabled) {
    data.AMPWorkSpaceID =
        ask(asking, {keys::kAMPWorkspaceID}, promptNonEmpty,
            " Provide the AMP workspace ID (e.g., ws-h046j0s0-ui39-4bsc-90fu-012dfabb2y0e) : ",
            docLink("#amp-workspace-id"));
    console.blank();
    data.IngestRoleArn =
        ask(asking, {keys::kAMPIngestRoleARN}, promptIAMRoleARN,
            " Provide the ingest role arn for AMP : ", docLink("#amp-ingest-role-arn"));
    console.blank();
    data.QueryRoleArn =
        ask(asking, {keys::kAMPQueryRoleARN}, promptIAMRoleARN,
            " Provide the query role arn for AMP : ", docLink("#amp-query-role-arn"));
    console.blank();
    data.AMPRegion = ask(asking, {keys::kAMPRegion}, promptNonEmpty,
                         " Provide the AMP region : ", docLink("#prometheus-region"));
    console.blank();
  }
}

// Puts one space between words: {"subnet-a", "subnet-b"} gives "subnet-a subnet-b", and an empty
// list gives "". The separator is added only once `joined` is non-empty, so a leading empty word
// adds no space: {"", "b"} gives "b".
std::string joinWithBlanks(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

}  // namespace

// The cluster questions below come before the advanced gate, so a declined interview still records
// the EFS id, cluster name and subnets.
ConfigData askEKS(Asking asking, const InterviewFlags& flags, TrustStore& trust) {
  Console& console = asking.console;
  ConfigData data;
  askOpening(asking, flags, data);
  data.EFSFilesystemID = ask(asking, {keys::kEFSFileSystemID}, promptEFSFileSystemID,
                             "Provide the EFS filesystem id ", docLink("#file-system-id"));
  console.blank();
  data.EFSRoleARN = ask(asking, {keys::kEFSRoleARN}, promptIAMRoleARN,
                        "Provide the EFS role arn : ", docLink("#efs-role-arn"));
  console.blank();
  data.ClusterName =
      ask(asking, {keys::kEKSClusterName}, promptNonEmpty, "Provide the EKS cluster name : ", "");
  console.blank();
  data.LBControllerRoleARN =
      ask(asking, {keys::kLoadBalancerRoleARN}, promptIAMRoleARN,
          "Provide the load balancer IAM role arn : ", docLink("#load-balancer-role-arn"));
  console.blank();
  std::vector<std::string> subnets =
      ask(asking, {keys::kLoadBalancerSubnetIDs}, promptMultipleValues,
          "Provide the subnet ID's for the load balancer to create : ",
          docLink("#load-balancer-subnets"));
  console.blank();
  // The subnet answers are stored as one blank-separated string, because LBSubnetIDS holds a
  // single string.
  data.LBSubnetIDS = joinWithBlanks(subnets);

  // Declining here returns only the opening and cluster answers, and every later field keeps its
  // default.
  if (!askAdvancedConfig(asking, kEKSPlatform, data)) return data;

  askHAAndSize(asking, kEKSPlatform, data);
  askCustomRegistry(asking, kEKSPlatform, data);
  askExternalDatabase(asking, kEKSPlatform, data);
  // Certificates follow the registry and database questions. The tests expect OpenSearch's
  // question right after the certificate block's spacing line.
  askCertificates(asking, trust, data);
  askServices(asking, data);
  askIRSA(asking, kEKSPlatform, data);

  // The second gate covers backup, TSDB backup, labels, tolerations and EAAS/AMP. askIRSA above is
  // asked whatever this answer is.
  if (askMoreAdvancedConfig(asking, data)) {
    askBackupRestore(asking, kEKSPlatform, data);
    askTSDBBackup(asking, kEKSPlatform, data);
    askNamespaceLabels(asking, data);
    askPodTolerations(asking, kEKSPlatform, data);
    askEAASAndAMP(asking, data);
  }
  return data;
}
