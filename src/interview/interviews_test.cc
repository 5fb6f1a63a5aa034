// The three question sequences, replayed from the answer scripts of the end-to-end tests: the
// asking each holds and the document its record gives are the golden ones of those tests,
// with no file system involved.
#include <gtest/gtest.h>

#include <string>

#include "console/testing/memory_streams.h"
#include "document/render.h"
#include "interview/platforms.h"
#include "interview/questions.h"
#include "support/golden.h"
#include "support/prompts.h"
#include "support/scripts.h"

namespace {

using test_support::expectGolden;
using test_support::printedPrompt;
using test_support::questionPrompt;
using test_support::scriptPlaceholders;
using test_support::testCertificates;
using test_support::testdata;
using test_support::testdataPath;

const InterviewFlags kFlags = {"out", "ops@example.com", "S3cret pass", false};
const InterviewFlags kCustomSuperUser = {"out", "ignored@example.com", "ignored", true};
constexpr char kARN[] = "arn:aws:iam::123456789012:role/";

struct Replay {
  ConfigData data;
  std::string transcript;
};

// Runs the platform's interview over the answers `script` on a console whose two streams share
// one transcript.
Replay replay(const Platform& platform, const std::string& script, const InterviewFlags& flags) {
  Replay r;
  StringSource in(script);
  TranscriptSink out(&r.transcript), err(&r.transcript);
  Console console(in, out, err, nullptr, false);
  TrustStore trust;
  r.data = platform.interview(console, flags, trust);
  return r;
}

// Replays the platform's answer script `<name>_<path>` and expects its golden transcript, and its
// golden document from the record written through the platform's layout, as the program writes
// it to a directory.
Replay replayScript(const Platform& platform, const std::string& path,
                    const InterviewFlags& flags) {
  const std::string name = std::string(platform.name) + "_" + path;
  Replay r = replay(platform, testdata(name + ".answers"), flags);
  expectGolden(r.transcript, testdataPath(name + ".txt"), scriptPlaceholders());
  // The writer fills in the directory it writes to; the interview leaves it empty.
  EXPECT_EQ(r.data.ArchiveDirectory, "");
  const std::string archive = "/srv/archive";
  ConfigData written = r.data;
  written.ArchiveDirectory = archive;
  expectGolden(renderDocument(written, platform.layout), testdataPath(name + ".yaml"),
               scriptPlaceholders(archive));
  return r;
}

class InterviewsTest : public testing::Test {
 protected:
  // The certificate answers verify against the test root, which must be in place before the
  // first verification of the process.
  static void SetUpTestSuite() { test_support::trustTestRootInThisProcess(); }
};

// What the document does not show: the gates that were answered and the kind of certificate.
TEST_F(InterviewsTest, EKSFullPath) {
  Replay r = replayScript(kEKSPlatform, "full", kFlags);
  const ConfigData& d = r.data;
  EXPECT_TRUE(d.advancedConfigEnabled);
  EXPECT_TRUE(d.MoreadvancedConfigEnabled);
  EXPECT_TRUE(d.CustomRegistryEnabled);
  EXPECT_TRUE(d.CertsEnable);
  EXPECT_FALSE(d.Certificates);
  EXPECT_EQ(d.ConsoleCertificate, testCertificates().certBase64);
  EXPECT_TRUE(d.NamespaceLabelsEnabled);
  EXPECT_TRUE(d.EAASEnabled);
}

TEST_F(InterviewsTest, EKSDeclinedStillAsksTheClusterAndTurnsEverythingOff) {
  Replay r = replayScript(kEKSPlatform, "declined", kFlags);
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
  Replay r = replay(kEKSPlatform, eksCertificateScript("yes\nyes\n" + arn + "\n"), kFlags);
  EXPECT_TRUE(r.data.CertsEnable);
  EXPECT_TRUE(r.data.Certificates);
  EXPECT_TRUE(r.data.GenerateSelfSignedCerts);
  EXPECT_TRUE(r.data.ExternalLB);
  EXPECT_EQ(r.data.ACMArn, arn);
  EXPECT_EQ(r.data.ConsoleCertificate, "");
  EXPECT_EQ(r.data.ConsoleKey, "");
  // The ARN's question is the last of the certificates': OpenSearch's follows its spacing line.
  EXPECT_NE(r.transcript.find(" " + printedPrompt(kEKSPlatform, keys::kACMARN) + "\n" +
                              printedPrompt(kEKSPlatform, keys::kOpenSearch)),
            std::string::npos)
      << r.transcript;
}

TEST_F(InterviewsTest, EKSOwnCertificatesAreVerifiedAndKeepTheLoadBalancerInternal) {
  const auto& certs = testCertificates();
  Replay r = replay(
      kEKSPlatform,
      eksCertificateScript("yes\nno\n" + certs.certBase64 + "\n" + certs.keyBase64 + "\n"), kFlags);
  EXPECT_FALSE(r.data.Certificates);
  EXPECT_FALSE(r.data.GenerateSelfSignedCerts);
  EXPECT_FALSE(r.data.ExternalLB);
  EXPECT_EQ(r.data.ConsoleCertificate, certs.certBase64);
  EXPECT_EQ(r.data.ConsoleKey, certs.keyBase64);
  EXPECT_EQ(r.data.ACMArn, "");
}

TEST_F(InterviewsTest, EKSWithoutCertificatesGeneratesThem) {
  Replay r = replay(kEKSPlatform, eksCertificateScript("no\n"), kFlags);
  EXPECT_FALSE(r.data.CertsEnable);
  EXPECT_TRUE(r.data.GenerateSelfSignedCerts);
  EXPECT_FALSE(r.data.ExternalLB);
  EXPECT_NE(r.transcript.find(printedPrompt(kEKSPlatform, keys::kSSLCertificates) + "\n" +
                              printedPrompt(kEKSPlatform, keys::kOpenSearch)),
            std::string::npos)
      << r.transcript;
}

TEST_F(InterviewsTest, GKEFullPathWithCustomSuperUser) {
  Replay r = replayScript(kGKEPlatform, "full", kCustomSuperUser);
  const ConfigData& d = r.data;
  EXPECT_EQ(d.SuperUserName, "ops@example.com");
  EXPECT_EQ(d.SuperUserPassword, "czNjcmV0IHBhc3M=");
  EXPECT_EQ(d.RegistryType, "jfrog");
  EXPECT_TRUE(d.CertsEnable);
  EXPECT_EQ(d.ConsoleCertificate, testCertificates().certBase64);
  EXPECT_TRUE(d.MoreadvancedConfigEnabled);
  EXPECT_TRUE(d.NamespaceLabelsEnabled);
  EXPECT_TRUE(d.NamespaceLabels.empty());
  EXPECT_FALSE(d.KarepnterEnabled);
}

TEST_F(InterviewsTest, GKEDeclinedStoresSizeSAlthoughTheQuestionOffersM) {
  Replay r = replayScript(kGKEPlatform, "declined", kFlags);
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
  Replay r =
      replay(kGKEPlatform, "ctl.example.com\n10.0.0.2\nyes\nyes\nL\nno\nno\nno\nno\nno\n", kFlags);
  EXPECT_EQ(r.data.Size, "L");
  EXPECT_FALSE(r.data.CertsEnable);
  EXPECT_TRUE(r.data.GenerateSelfSignedCerts);
  EXPECT_FALSE(r.data.ExternalLB);
  EXPECT_EQ(r.data.ConsoleCertificate, "");
}

TEST_F(InterviewsTest, BaremetalFullPath) {
  Replay r = replayScript(kBaremetalPlatform, "full", kFlags);
  const ConfigData& d = r.data;
  EXPECT_TRUE(d.advancedConfigEnabled);
  EXPECT_TRUE(d.MoreadvancedConfigEnabled);
  EXPECT_EQ(d.ConsoleCertificate, testCertificates().certBase64);
  EXPECT_EQ(d.BackupRoleARN, "");
  ASSERT_EQ(d.NamespaceLabels.size(), 1u);
  EXPECT_EQ(d.NamespaceLabels[0].Key, "env");
  EXPECT_FALSE(d.CertsEnable);
  EXPECT_FALSE(d.CustomRegistryEnabled);
}

TEST_F(InterviewsTest, BaremetalDeclinedIsNotHighlyAvailable) {
  Replay r = replayScript(kBaremetalPlatform, "declined", kFlags);
  EXPECT_FALSE(r.data.HA);
  EXPECT_EQ(r.data.Size, "S");
  EXPECT_TRUE(r.data.GenerateSelfSignedCerts);
  EXPECT_FALSE(r.data.BackupRestoreEnabled);
  EXPECT_FALSE(r.data.NamespaceLabelsEnabled);
  EXPECT_FALSE(r.data.PodTolerationsEnabled);
}

TEST_F(InterviewsTest, BaremetalSelfSignedAndNoFurtherQuestions) {
  Replay r = replay(kBaremetalPlatform, "ctl.example.com\nyes\nno\nm\nyes\nno\n", kFlags);
  EXPECT_FALSE(r.data.HA);
  EXPECT_EQ(r.data.Size, "M");
  EXPECT_TRUE(r.data.GenerateSelfSignedCerts);
  EXPECT_EQ(r.data.ConsoleCertificate, "");
  EXPECT_FALSE(r.data.MoreadvancedConfigEnabled);
  EXPECT_FALSE(r.data.BackupRestoreEnabled);
  EXPECT_FALSE(r.data.PodTolerationsEnabled);
  EXPECT_EQ(r.transcript.find(questionPrompt(kBaremetalPlatform, keys::kCertificate)),
            std::string::npos)
      << r.transcript;
}

}  // namespace
