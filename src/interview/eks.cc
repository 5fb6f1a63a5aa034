#include "interview/eks.h"

#include <string>
#include <vector>

#include "interview/steps.h"
#include "prompts/pattern_prompts.h"
#include "prompts/prompts.h"

namespace {

// The operator's choice between certificates held in ACM and own certificates decides both who
// generates the controller's certificate and whether an external load balancer terminates TLS.
void askCertificates(Console& console, TrustStore& trust, ConfigData& data) {
  askHasCertificates(console, data);
  // Unless own certificates are given, the certificate and key stay empty, as the record was
  // made; so does the ACM ARN unless ACM is chosen.
  if (!data.CertsEnable) {
    data.GenerateSelfSignedCerts = true;
    data.ExternalLB = false;
    return;
  }
  data.Certificates = promptBool(console, " Are you using AWS ACM for SSL certificates ",
                                 docLink("#ssl-certificates"));
  console.blank();
  if (data.Certificates) {
    data.GenerateSelfSignedCerts = true;
    data.ACMArn = promptACMARN(
        console, " Provide the ACM ARN for the provided FQDN : ", docLink("#ssl-certificates"));
    console.blank();
    data.ExternalLB = true;
  } else {
    data.GenerateSelfSignedCerts = false;
    askOwnCertificate(console, trust, data);
    data.ExternalLB = false;
  }
}

void askServices(Console& console, ConfigData& data) {
  data.OpensearchEnabled = promptBool(
      console, "Would you like to configure AWS OpenSearch : ", docLink("#enable-opensearch"));
  console.blank();
  if (data.OpensearchEnabled) {
    data.OpensearchEndpoint = promptOpenSearchEndpoint(
        console, " Provide the OpenSearch endpoint : ", docLink("#opensearch-domain-endpoint"));
    console.blank();
    data.OpensearchUserName = promptNonEmpty(
        console, " Provide the OpenSearch user name : ", docLink("#opensearch-username"));
    console.blank();
    data.OpensearchUserPassword = promptPassword(console, " Provide the OpenSearch password : ");
    console.blank();
    data.OpensearchRegion =
        promptNonEmpty(console, " Provide the OpenSearch region : ", docLink("#opensearch-region"));
    console.blank();
  }

  data.DNSEnabled =
      promptBool(console, "Would you like to configure the external DNS(Route53) ", "");
  console.blank();
  if (data.DNSEnabled) {
    data.DNSRoleArn = promptIAMRoleARN(console, " Provide DNS IAM role arn : ", "");
    console.blank();
    data.HostedZoneID = promptNonEmpty(console, " Provide the hosted zone ID : ", "");
    console.blank();
  }

  data.KarepnterEnabled =
      promptBool(console, "Would you like to configure karpenter service for the controller ",
                 docLink("#enable-karpenter"));
  console.blank();
  if (data.KarepnterEnabled) {
    data.KarepnterRoleARN = promptIAMRoleARN(
        console, " Provide the karpenter role arn : ", docLink("#karpenter-role-arn"));
    console.blank();
    data.ClusterEndpoint = promptClusterEndpoint(
        console, " Provide the EKS cluster endpoint : ", docLink("#eks-cluster-endpoint"));
    console.blank();
  }
}

void askEAASAndAMP(Console& console, ConfigData& data) {
  data.EAASEnabled =
      promptBool(console, "Would you like to configure EAAS service : ", docLink("#eaas-enable"));
  console.blank();
  if (data.EAASEnabled) {
    data.EAASBucketName = promptNonEmpty(
        console, "Provide the s3 bucket name to save activity logs of EAAS service : ", "");
    console.blank();
    data.EAASBucketRegion =
        promptNonEmpty(console, "Provide the EAAS bucket region : ", docLink("#s3-bucket-region"));
    console.blank();
    data.EAASRoleARN =
        promptNonEmpty(console, "Provide the EAAS role arn : ", docLink("#role-arn"));
    console.blank();
  }

  // sic: intended
  data.AMPEnabled = promptBool(
      console, "Would you like to configure Amazon Managed Prometheus for the controller ",
      docLink("#enable-amazon-managed-prometheus-amp", "Visit [", "] for more info"));
  console.blank();
  if (data.AMPEnabled) {
    data.AMPWorkSpaceID = promptNonEmpty(
        console, " Provide the AMP workspace ID (e.g., ws-h046j0s0-ui39-4bsc-90fu-012dfabb2y0e) : ",
        docLink("#amp-workspace-id"));
    console.blank();
    data.IngestRoleArn = promptIAMRoleARN(
        console, " Provide the ingest role arn for AMP : ", docLink("#amp-ingest-role-arn"));
    console.blank();
    data.QueryRoleArn = promptIAMRoleARN(
        console, " Provide the query role arn for AMP : ", docLink("#amp-query-role-arn"));
    console.blank();
    data.AMPRegion =
        promptNonEmpty(console, " Provide the AMP region : ", docLink("#prometheus-region"));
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

ConfigData askEKS(Console& console, const InterviewFlags& flags, TrustStore& trust) {
  ConfigData data;
  askOpening(console, flags, data);
  data.EFSFilesystemID =
      promptEFSFileSystemID(console, "Provide the EFS filesystem id ", docLink("#file-system-id"));
  console.blank();
  data.EFSRoleARN =
      promptIAMRoleARN(console, "Provide the EFS role arn : ", docLink("#efs-role-arn"));
  console.blank();
  data.ClusterName = promptNonEmpty(console, "Provide the EKS cluster name : ", "");
  console.blank();
  data.LBControllerRoleARN = promptIAMRoleARN(
      console, "Provide the load balancer IAM role arn : ", docLink("#load-balancer-role-arn"));
  console.blank();
  std::vector<std::string> subnets =
      promptMultipleValues(console, "Provide the subnet ID's for the load balancer to create : ",
                           docLink("#load-balancer-subnets"));
  console.blank();
  data.LBSubnetIDS = joinWithBlanks(subnets);

  if (!askAdvancedConfig(console, Platform::kEKS, data)) return data;

  askHAAndSize(console, Platform::kEKS, data);
  askCustomRegistry(console, Platform::kEKS, data);
  askExternalDatabase(console, Platform::kEKS, data);
  askCertificates(console, trust, data);
  askServices(console, data);
  askIrsa(console, Platform::kEKS, data);

  if (askMoreAdvancedConfig(console, data)) {
    askBackupRestore(console, Platform::kEKS, data);
    askTsdbBackup(console, Platform::kEKS, data);
    askNamespaceLabels(console, data);
    askPodTolerations(console, Platform::kEKS, data);
    askEAASAndAMP(console, data);
  }
  return data;
}
