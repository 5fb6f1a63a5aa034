#include "interview/eks.h"

#include <string>
#include <vector>

#include "interview/questions.h"
#include "interview/steps.h"
#include "prompts/pattern_prompts.h"
#include "prompts/prompts.h"

namespace {

// The operator's choice between certificates held in ACM and own certificates decides both who
// generates the controller's certificate and whether an external load balancer terminates TLS.
void askCertificates(Dialogue dialogue, TrustStore& trust, ConfigData& data) {
  Console& console = dialogue.console;
  askHasCertificates(dialogue, data);
  // Unless own certificates are given, the certificate and key stay empty, as the record was
  // made; so does the ACM ARN unless ACM is chosen.
  if (!data.CertsEnable) {
    data.GenerateSelfSignedCerts = true;
    data.ExternalLB = false;
    return;
  }
  data.Certificates =
      ask(dialogue, {keys::kAwsAcm}, promptBool, " Are you using AWS ACM for SSL certificates ",
          docLink("#ssl-certificates"));
  console.blank();
  if (data.Certificates) {
    data.GenerateSelfSignedCerts = true;
    data.ACMArn =
        ask(dialogue, {keys::kAcmArn}, promptACMARN,
            " Provide the ACM ARN for the provided FQDN : ", docLink("#ssl-certificates"));
    console.blank();
    data.ExternalLB = true;
  } else {
    data.GenerateSelfSignedCerts = false;
    askOwnCertificate(dialogue, trust, data);
    data.ExternalLB = false;
  }
}

void askServices(Dialogue dialogue, ConfigData& data) {
  Console& console = dialogue.console;
  data.OpensearchEnabled =
      ask(dialogue, {keys::kOpenSearch}, promptBool,
          "Would you like to configure AWS OpenSearch : ", docLink("#enable-opensearch"));
  console.blank();
  if (data.OpensearchEnabled) {
    data.OpensearchEndpoint =
        ask(dialogue, {keys::kOpenSearchEndpoint}, promptOpenSearchEndpoint,
            " Provide the OpenSearch endpoint : ", docLink("#opensearch-domain-endpoint"));
    console.blank();
    data.OpensearchUserName =
        ask(dialogue, {keys::kOpenSearchUserName}, promptNonEmpty,
            " Provide the OpenSearch user name : ", docLink("#opensearch-username"));
    console.blank();
    data.OpensearchUserPassword = ask(dialogue, {keys::kOpenSearchPassword}, promptPassword,
                                      " Provide the OpenSearch password : ");
    console.blank();
    data.OpensearchRegion = ask(dialogue, {keys::kOpenSearchRegion}, promptNonEmpty,
                                " Provide the OpenSearch region : ", docLink("#opensearch-region"));
    console.blank();
  }

  data.DNSEnabled = ask(dialogue, {keys::kExternalDns}, promptBool,
                        "Would you like to configure the external DNS(Route53) ", "");
  console.blank();
  if (data.DNSEnabled) {
    data.DNSRoleArn =
        ask(dialogue, {keys::kDnsRoleArn}, promptIAMRoleARN, " Provide DNS IAM role arn : ", "");
    console.blank();
    data.HostedZoneID =
        ask(dialogue, {keys::kHostedZoneId}, promptNonEmpty, " Provide the hosted zone ID : ", "");
    console.blank();
  }

  data.KarepnterEnabled = ask(dialogue, {keys::kKarpenter}, promptBool,
                              "Would you like to configure karpenter service for the controller ",
                              docLink("#enable-karpenter"));
  console.blank();
  if (data.KarepnterEnabled) {
    data.KarepnterRoleARN =
        ask(dialogue, {keys::kKarpenterRoleArn}, promptIAMRoleARN,
            " Provide the karpenter role arn : ", docLink("#karpenter-role-arn"));
    console.blank();
    data.ClusterEndpoint =
        ask(dialogue, {keys::kEksClusterEndpoint}, promptClusterEndpoint,
            " Provide the EKS cluster endpoint : ", docLink("#eks-cluster-endpoint"));
    console.blank();
  }
}

void askEAASAndAMP(Dialogue dialogue, ConfigData& data) {
  Console& console = dialogue.console;
  data.EAASEnabled = ask(dialogue, {keys::kEaas}, promptBool,
                         "Would you like to configure EAAS service : ", docLink("#eaas-enable"));
  console.blank();
  if (data.EAASEnabled) {
    data.EAASBucketName =
        ask(dialogue, {keys::kEaasBucket}, promptNonEmpty,
            "Provide the s3 bucket name to save activity logs of EAAS service : ", "");
    console.blank();
    data.EAASBucketRegion = ask(dialogue, {keys::kEaasBucketRegion}, promptNonEmpty,
                                "Provide the EAAS bucket region : ", docLink("#s3-bucket-region"));
    console.blank();
    data.EAASRoleARN = ask(dialogue, {keys::kEaasRoleArn}, promptNonEmpty,
                           "Provide the EAAS role arn : ", docLink("#role-arn"));
    console.blank();
  }

  // sic: intended
  data.AMPEnabled =
      ask(dialogue, {keys::kAmp}, promptBool,
          "Would you like to configure Amazon Managed Prometheus for the controller ",
          docLink("#enable-amazon-managed-prometheus-amp", "Visit [", "] for more info"));
  console.blank();
  if (data.AMPEnabled) {
    data.AMPWorkSpaceID =
        ask(dialogue, {keys::kAmpWorkspaceId}, promptNonEmpty,
            " Provide the AMP workspace ID (e.g., ws-h046j0s0-ui39-4bsc-90fu-012dfabb2y0e) : ",
            docLink("#amp-workspace-id"));
    console.blank();
    data.IngestRoleArn =
        ask(dialogue, {keys::kAmpIngestRoleArn}, promptIAMRoleARN,
            " Provide the ingest role arn for AMP : ", docLink("#amp-ingest-role-arn"));
    console.blank();
    data.QueryRoleArn =
        ask(dialogue, {keys::kAmpQueryRoleArn}, promptIAMRoleARN,
            " Provide the query role arn for AMP : ", docLink("#amp-query-role-arn"));
    console.blank();
    data.AMPRegion = ask(dialogue, {keys::kAmpRegion}, promptNonEmpty,
                         " Provide the AMP region : ", docLink("#prometheus-region"));
    console.blank();
  }
}

std::string joinWithBlanks(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

}  // namespace

ConfigData askEKS(Dialogue dialogue, const InterviewFlags& flags, TrustStore& trust) {
  Console& console = dialogue.console;
  ConfigData data;
  askOpening(dialogue, flags, data);
  data.EFSFilesystemID = ask(dialogue, {keys::kEfsFilesystemId}, promptEFSFileSystemID,
                             "Provide the EFS filesystem id ", docLink("#file-system-id"));
  console.blank();
  data.EFSRoleARN = ask(dialogue, {keys::kEfsRoleArn}, promptIAMRoleARN,
                        "Provide the EFS role arn : ", docLink("#efs-role-arn"));
  console.blank();
  data.ClusterName =
      ask(dialogue, {keys::kEksClusterName}, promptNonEmpty, "Provide the EKS cluster name : ", "");
  console.blank();
  data.LBControllerRoleARN =
      ask(dialogue, {keys::kLoadBalancerRoleArn}, promptIAMRoleARN,
          "Provide the load balancer IAM role arn : ", docLink("#load-balancer-role-arn"));
  console.blank();
  std::vector<std::string> subnets =
      ask(dialogue, {keys::kLoadBalancerSubnetIds}, promptMultipleValues,
          "Provide the subnet ID's for the load balancer to create : ",
          docLink("#load-balancer-subnets"));
  console.blank();
  data.LBSubnetIDS = joinWithBlanks(subnets);

  if (!askAdvancedConfig(dialogue, Platform::kEKS, data)) return data;

  askHAAndSize(dialogue, Platform::kEKS, data);
  askCustomRegistry(dialogue, Platform::kEKS, data);
  askExternalDatabase(dialogue, Platform::kEKS, data);
  askCertificates(dialogue, trust, data);
  askServices(dialogue, data);
  askIrsa(dialogue, Platform::kEKS, data);

  if (askMoreAdvancedConfig(dialogue, data)) {
    askBackupRestore(dialogue, Platform::kEKS, data);
    askTsdbBackup(dialogue, Platform::kEKS, data);
    askNamespaceLabels(dialogue, data);
    askPodTolerations(dialogue, Platform::kEKS, data);
    askEAASAndAMP(dialogue, data);
  }
  return data;
}
