// The three question sequences, replayed from the answer scripts of the end-to-end tests: the
// record each fills and the dialogue each holds, with no file system involved.
#include <gtest/gtest.h>

#include <string>

#include "console/memory_streams.h"
#include "interview/baremetal.h"
#include "interview/eks.h"
#include "interview/gke.h"
#include "interview/testing.h"
#include "settings/settings.h"

namespace {

using interview_testing::testCertificates;
using interview_testing::testdata;

const InterviewFlags kFlags = {"out", "ops@example.com", "S3cret pass", false};
const InterviewFlags kCustomSuperUser = {"out", "ignored@example.com", "ignored", true};
constexpr char kFlagPassword[] = "UzNjcmV0IHBhc3M=";
constexpr char kARN[] = "arn:aws:iam::123456789012:role/";

struct Replay {
  ConfigData data;
  std::string transcript;
};

// Runs `ask` over the answers `script` on a console whose two streams share one transcript.
Replay replay(ConfigData (*ask)(Console&, const InterviewFlags&), const std::string& script,
              const InterviewFlags& flags) {
  Replay r;
  StringSource in(script);
  TranscriptSink out(&r.transcript), err(&r.transcript);
  Console console(in, out, err, nullptr, false);
  r.data = ask(console, flags);
  return r;
}

std::string aws(std::string_view prefix) {
  return std::string(prefix) + std::string(settings::awsServiceDomain);
}
std::string gcp(std::string_view prefix) {
  return std::string(prefix) + std::string(settings::gcpServiceAccountDomain);
}

class InterviewsTest : public testing::Test {
 protected:
  // The certificate answers verify against the test root, which must be in place before the
  // first verification of the process.
  static void SetUpTestSuite() { interview_testing::trustTestRoot(); }
};

TEST_F(InterviewsTest, EKSFullPath) {
  Replay r = replay(askEKS, testdata("eks_full.answers"), kFlags);
  EXPECT_EQ(r.transcript, testdata("eks_full.txt"));
  const ConfigData& d = r.data;
  EXPECT_EQ(d.StarDomain, "ctl.example.com");
  EXPECT_EQ(d.SuperUserName, "ops@example.com");
  EXPECT_EQ(d.SuperUserPassword, kFlagPassword);
  EXPECT_EQ(d.EFSFilesystemID, "fs-0123abcd");
  EXPECT_EQ(d.EFSRoleARN, std::string(kARN) + "efs-csi");
  EXPECT_EQ(d.ClusterName, "prod-eks");
  EXPECT_EQ(d.LBControllerRoleARN, std::string(kARN) + "lb-controller");
  EXPECT_EQ(d.LBSubnetIDS, "subnet-0a1b2c3d subnet-11112222aaaa");
  EXPECT_TRUE(d.advancedConfigEnabled);
  EXPECT_TRUE(d.HA);
  EXPECT_EQ(d.Size, "L");
  EXPECT_TRUE(d.CustomRegistryEnabled);
  EXPECT_EQ(d.RegistryType, "ecr");
  EXPECT_EQ(d.ECREndpoint, aws("123456789012.dkr.ecr.us-east-1."));
  EXPECT_EQ(d.ECRroleArn, std::string(kARN) + "ecr-pull");
  EXPECT_EQ(d.ECRRegion, "us-east-1");
  EXPECT_TRUE(d.ExternalDatabseEnabled);
  EXPECT_EQ(d.DatabaseEndpoint, aws("vemox.c9akciq32.us-east-1.rds."));
  EXPECT_TRUE(d.CertsEnable);
  EXPECT_FALSE(d.Certificates);
  EXPECT_FALSE(d.GenerateSelfSignedCerts);
  EXPECT_EQ(d.ConsoleCertificate, testCertificates().certBase64);
  EXPECT_EQ(d.ConsoleKey, testCertificates().keyBase64);
  EXPECT_EQ(d.ACMArn, "");
  EXPECT_FALSE(d.ExternalLB);
  EXPECT_TRUE(d.OpensearchEnabled);
  EXPECT_EQ(d.OpensearchEndpoint, aws("search-logs-abc123.us-east-1.es."));
  EXPECT_EQ(d.OpensearchUserName, "osadmin");
  EXPECT_EQ(d.OpensearchUserPassword, "b3MgcGFzcw==");
  EXPECT_EQ(d.OpensearchRegion, "us-east-1");
  EXPECT_TRUE(d.DNSEnabled);
  EXPECT_EQ(d.DNSRoleArn, std::string(kARN) + "external-dns");
  EXPECT_EQ(d.HostedZoneID, "Z0123456789ABC");
  EXPECT_TRUE(d.KarepnterEnabled);
  EXPECT_EQ(d.KarepnterRoleARN, std::string(kARN) + "karpenter");
  EXPECT_EQ(d.ClusterEndpoint, aws("https://ABCDEF0123.gr7.us-east-1.eks."));
  EXPECT_TRUE(d.IrsaRoleEnabled);
  EXPECT_EQ(d.IrsaRoleArn, std::string(kARN) + "edge-provisioner");
  EXPECT_TRUE(d.MoreadvancedConfigEnabled);
  EXPECT_TRUE(d.BackupRestoreEnabled);
  EXPECT_TRUE(d.Restore);
  EXPECT_EQ(d.RestoreFolderName, "backup-2024-01-01");
  EXPECT_EQ(d.BucketName, "vemox-backups");
  EXPECT_EQ(d.Region, "us-east-1");
  EXPECT_EQ(d.BackupRoleARN, std::string(kARN) + "velero");
  EXPECT_TRUE(d.TsdbBackupEnabled);
  EXPECT_EQ(d.GkeStorageAccountKey, "");
  EXPECT_EQ(d.TsdbBackupBucket, "vemox-tsdb");
  EXPECT_EQ(d.TsdbBackupBucketRegion, "us-east-1");
  EXPECT_EQ(d.TsdbBackupRoleARN, std::string(kARN) + "tsdb-backup");
  EXPECT_TRUE(d.NamespaceLabelsEnabled);
  ASSERT_EQ(d.NamespaceLabels.size(), 2u);
  EXPECT_EQ(d.NamespaceLabels[1].Key, "tier");
  EXPECT_EQ(d.NamespaceLabels[1].Value, "gold");
  EXPECT_TRUE(d.PodTolerationsEnabled);
  ASSERT_EQ(d.Tolerations.size(), 1u);
  EXPECT_EQ(d.Tolerations[0].Operator, "Equal");
  EXPECT_EQ(d.Tolerations[0].Effect, "NoSchedule");
  EXPECT_TRUE(d.EAASEnabled);
  EXPECT_EQ(d.EAASBucketName, "eaas-logs");
  EXPECT_EQ(d.EAASBucketRegion, "us-east-1");
  EXPECT_EQ(d.EAASRoleARN, "eaas-role");
  EXPECT_TRUE(d.AMPEnabled);
  EXPECT_EQ(d.AMPWorkSpaceID, "ws-1234");
  EXPECT_EQ(d.IngestRoleArn, std::string(kARN) + "amp-ingest");
  EXPECT_EQ(d.QueryRoleArn, std::string(kARN) + "amp-query");
  EXPECT_EQ(d.AMPRegion, "us-east-1");
  EXPECT_EQ(d.ArchiveDirectory, "");
}

TEST_F(InterviewsTest, EKSDeclinedStillAsksTheClusterAndTurnsEverythingOff) {
  Replay r = replay(askEKS, testdata("eks_declined.answers"), kFlags);
  EXPECT_EQ(r.transcript, testdata("eks_declined.txt"));
  const ConfigData& d = r.data;
  EXPECT_EQ(d.EFSFilesystemID, "fs-0123abcd");
  EXPECT_EQ(d.ClusterName, "prod-eks");
  EXPECT_EQ(d.LBSubnetIDS, "subnet-0a1b2c3d");
  EXPECT_FALSE(d.advancedConfigEnabled);
  EXPECT_TRUE(d.HA);
  EXPECT_EQ(d.Size, "S");
  EXPECT_TRUE(d.GenerateSelfSignedCerts);
  EXPECT_FALSE(d.ExternalLB);
  for (bool on : {d.CustomRegistryEnabled, d.ExternalDatabseEnabled, d.CertsEnable, d.DNSEnabled,
                  d.AMPEnabled, d.OpensearchEnabled, d.KarepnterEnabled, d.BackupRestoreEnabled,
                  d.NamespaceLabelsEnabled, d.PodTolerationsEnabled, d.TsdbBackupEnabled,
                  d.IrsaRoleEnabled, d.MoreadvancedConfigEnabled, d.EAASEnabled}) {
    EXPECT_FALSE(on);
  }
}

// Opening, cluster questions and advanced configuration with every block but certificates off;
// `certificates` answers the certificate questions.
std::string eksCertificateScript(const std::string& certificates) {
  return "ctl.example.com\nfs-0123abcd\n" + std::string(kARN) + "efs\nprod\n" + kARN +
         "lb\nsubnet-0a1b2c3d\nyes\nyes\n\nno\nno\n" + certificates + "no\nno\nno\nno\nno\n";
}

TEST_F(InterviewsTest, EKSCertificatesInACMMeanAnExternalLoadBalancerAndNoOwnCertificate) {
  const std::string arn =
      "arn:aws:acm:us-east-1:123456789012:certificate/abcd1234-5678-90ab-cdef-1234567890ab";
  Replay r = replay(askEKS, eksCertificateScript("yes\nyes\n" + arn + "\n"), kFlags);
  EXPECT_TRUE(r.data.CertsEnable);
  EXPECT_TRUE(r.data.Certificates);
  EXPECT_TRUE(r.data.GenerateSelfSignedCerts);
  EXPECT_TRUE(r.data.ExternalLB);
  EXPECT_EQ(r.data.ACMArn, arn);
  EXPECT_EQ(r.data.ConsoleCertificate, "");
  EXPECT_EQ(r.data.ConsoleKey, "");
  EXPECT_NE(r.transcript.find(" Provide the ACM ARN for the provided FQDN : \n"
                              "Would you like to configure AWS OpenSearch : "),
            std::string::npos)
      << r.transcript;
}

TEST_F(InterviewsTest, EKSOwnCertificatesAreVerifiedAndKeepTheLoadBalancerInternal) {
  const auto& certs = testCertificates();
  Replay r = replay(
      askEKS, eksCertificateScript("yes\nno\n" + certs.certBase64 + "\n" + certs.keyBase64 + "\n"),
      kFlags);
  EXPECT_FALSE(r.data.Certificates);
  EXPECT_FALSE(r.data.GenerateSelfSignedCerts);
  EXPECT_FALSE(r.data.ExternalLB);
  EXPECT_EQ(r.data.ConsoleCertificate, certs.certBase64);
  EXPECT_EQ(r.data.ConsoleKey, certs.keyBase64);
  EXPECT_EQ(r.data.ACMArn, "");
}

TEST_F(InterviewsTest, EKSWithoutCertificatesGeneratesThem) {
  Replay r = replay(askEKS, eksCertificateScript("no\n"), kFlags);
  EXPECT_FALSE(r.data.CertsEnable);
  EXPECT_TRUE(r.data.GenerateSelfSignedCerts);
  EXPECT_FALSE(r.data.ExternalLB);
  EXPECT_NE(r.transcript.find("(FQDN)  (yes/no) : \nWould you like to configure AWS OpenSearch"),
            std::string::npos)
      << r.transcript;
}

TEST_F(InterviewsTest, GKEFullPathWithCustomSuperUser) {
  Replay r = replay(askGKE, testdata("gke_full.answers"), kCustomSuperUser);
  EXPECT_EQ(r.transcript, testdata("gke_full.txt"));
  const ConfigData& d = r.data;
  EXPECT_EQ(d.SuperUserName, "ops@example.com");
  EXPECT_EQ(d.SuperUserPassword, "czNjcmV0IHBhc3M=");
  EXPECT_EQ(d.NFSServerAddress, "10.0.0.2");
  EXPECT_FALSE(d.HA);
  EXPECT_EQ(d.Size, "M");
  EXPECT_EQ(d.RegistryType, "jfrog");
  EXPECT_EQ(d.JfrogEndpoint, "vemox.jfrog.io");
  EXPECT_EQ(d.JfrogUserName, "jfuser");
  EXPECT_EQ(d.JfrogUserPassword, "amZwYXNz");
  EXPECT_TRUE(d.ExternalDatabseEnabled);
  EXPECT_EQ(d.DatabaseEndpoint, "10.0.0.5");
  EXPECT_TRUE(d.CertsEnable);
  EXPECT_FALSE(d.GenerateSelfSignedCerts);
  EXPECT_EQ(d.ConsoleCertificate, testCertificates().certBase64);
  EXPECT_EQ(d.ConsoleKey, testCertificates().keyBase64);
  EXPECT_FALSE(d.ExternalLB);
  EXPECT_TRUE(d.IrsaRoleEnabled);
  EXPECT_EQ(d.IrsaRoleArn, gcp("edge@my-project.iam."));
  EXPECT_TRUE(d.MoreadvancedConfigEnabled);
  EXPECT_TRUE(d.BackupRestoreEnabled);
  EXPECT_FALSE(d.Restore);
  EXPECT_EQ(d.BucketName, "vemox-gcs-backups");
  EXPECT_EQ(d.Region, "us-central1");
  EXPECT_EQ(d.BackupRoleARN, gcp("velero@my-project.iam."));
  EXPECT_EQ(d.GkeStorageAccountKey, "c3RvcmFnZWtleQ==");
  EXPECT_EQ(d.TsdbBackupBucket, "vemox-tsdb");
  EXPECT_EQ(d.TsdbBackupBucketRegion, "us-central1");
  EXPECT_EQ(d.TsdbBackupRoleARN, std::string(kARN) + "tsdb-backup");
  EXPECT_TRUE(d.NamespaceLabelsEnabled);
  EXPECT_TRUE(d.NamespaceLabels.empty());
  ASSERT_EQ(d.Tolerations.size(), 2u);
  EXPECT_EQ(d.Tolerations[0].Key, "gpu");
  EXPECT_EQ(d.Tolerations[1].Effect, "PreferNoSchedule");
  EXPECT_FALSE(d.KarepnterEnabled);
}

TEST_F(InterviewsTest, GKEDeclinedStoresSizeSAlthoughTheQuestionOffersM) {
  Replay r = replay(askGKE, testdata("gke_declined.answers"), kFlags);
  EXPECT_EQ(r.transcript, testdata("gke_declined.txt"));
  const ConfigData& d = r.data;
  EXPECT_EQ(d.NFSServerAddress, "10.0.0.2");
  EXPECT_TRUE(d.HA);
  EXPECT_EQ(d.Size, "S");
  EXPECT_TRUE(d.GenerateSelfSignedCerts);
  EXPECT_FALSE(d.ExternalLB);
  EXPECT_FALSE(d.CertsEnable);
  EXPECT_FALSE(d.BackupRestoreEnabled);
  EXPECT_FALSE(d.PodTolerationsEnabled);
  EXPECT_FALSE(d.MoreadvancedConfigEnabled);
}

TEST_F(InterviewsTest, GKEWithoutOwnCertificatesGeneratesThem) {
  Replay r = replay(askGKE, "ctl.example.com\n10.0.0.2\nyes\nyes\nL\nno\nno\nno\nno\nno\n", kFlags);
  EXPECT_EQ(r.data.Size, "L");
  EXPECT_FALSE(r.data.CertsEnable);
  EXPECT_TRUE(r.data.GenerateSelfSignedCerts);
  EXPECT_FALSE(r.data.ExternalLB);
  EXPECT_EQ(r.data.ConsoleCertificate, "");
}

TEST_F(InterviewsTest, BaremetalFullPath) {
  Replay r = replay(askBaremetal, testdata("baremetal_full.answers"), kFlags);
  EXPECT_EQ(r.transcript, testdata("baremetal_full.txt"));
  const ConfigData& d = r.data;
  EXPECT_EQ(d.StarDomain, "ctl.example.com");
  EXPECT_TRUE(d.advancedConfigEnabled);
  EXPECT_TRUE(d.HA);
  EXPECT_EQ(d.Size, "S");
  EXPECT_FALSE(d.GenerateSelfSignedCerts);
  EXPECT_EQ(d.ConsoleCertificate, testCertificates().certBase64);
  EXPECT_EQ(d.ConsoleKey, testCertificates().keyBase64);
  EXPECT_TRUE(d.MoreadvancedConfigEnabled);
  EXPECT_TRUE(d.Restore);
  EXPECT_EQ(d.RestoreFolderName, "backup-7");
  EXPECT_EQ(d.BucketName, "airgap-backups");
  EXPECT_EQ(d.Region, "local-1");
  EXPECT_EQ(d.BackupRoleARN, "");
  ASSERT_EQ(d.NamespaceLabels.size(), 1u);
  EXPECT_EQ(d.NamespaceLabels[0].Key, "env");
  ASSERT_EQ(d.Tolerations.size(), 1u);
  EXPECT_EQ(d.Tolerations[0].Key, "node-role");
  EXPECT_EQ(d.Tolerations[0].Operator, "Equal");
  EXPECT_EQ(d.Tolerations[0].Value, "infra");
  EXPECT_EQ(d.Tolerations[0].Effect, "NoSchedule");
  EXPECT_FALSE(d.CertsEnable);
  EXPECT_FALSE(d.CustomRegistryEnabled);
}

TEST_F(InterviewsTest, BaremetalDeclinedIsNotHighlyAvailable) {
  Replay r = replay(askBaremetal, testdata("baremetal_declined.answers"), kFlags);
  EXPECT_EQ(r.transcript, testdata("baremetal_declined.txt"));
  EXPECT_FALSE(r.data.HA);
  EXPECT_EQ(r.data.Size, "S");
  EXPECT_TRUE(r.data.GenerateSelfSignedCerts);
  EXPECT_FALSE(r.data.BackupRestoreEnabled);
  EXPECT_FALSE(r.data.NamespaceLabelsEnabled);
  EXPECT_FALSE(r.data.PodTolerationsEnabled);
}

TEST_F(InterviewsTest, BaremetalSelfSignedAndNoFurtherQuestions) {
  Replay r = replay(askBaremetal, "ctl.example.com\nyes\nno\nm\nyes\nno\n", kFlags);
  EXPECT_FALSE(r.data.HA);
  EXPECT_EQ(r.data.Size, "M");
  EXPECT_TRUE(r.data.GenerateSelfSignedCerts);
  EXPECT_EQ(r.data.ConsoleCertificate, "");
  EXPECT_FALSE(r.data.MoreadvancedConfigEnabled);
  EXPECT_FALSE(r.data.BackupRestoreEnabled);
  EXPECT_FALSE(r.data.PodTolerationsEnabled);
  EXPECT_EQ(r.transcript.find("certificate:"), std::string::npos) << r.transcript;
}

}  // namespace
