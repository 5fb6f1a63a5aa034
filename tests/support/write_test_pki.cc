// Writes test certificates into a directory, for the tests written in shell: the one maker of
// test certificates (src/pki/testing) serves them too.
//   write_test_pki DIRECTORY FQDN
// writes root.pem and stranger.pem (two self-signed authorities), and leaf.pem with leaf.key: a
// server certificate for FQDN issued by root. Exits 2 on a wrong command line or a failed write.
#include <cstdio>
#include <fstream>
#include <string>

#include "pki/testing/test_pki.h"

namespace {

bool write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

TestCertificate authority(const std::string& name) {
  TestCertificateRequest request;
  request.commonName = name;
  request.authority = true;
  return makeTestCertificate(request, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: write_test_pki DIRECTORY FQDN\n", stderr);
    return 2;
  }
  const std::string directory = argv[1];
  TestCertificate root = authority("test root");
  TestCertificate stranger = authority("stranger");
  TestCertificateRequest request;
  request.commonName = argv[2];
  request.dnsNames = {argv[2]};
  request.extendedKeyUsages = {"serverAuth"};
  TestCertificate leaf = makeTestCertificate(request, &root);
  bool written = write(directory + "/root.pem", root.certificatePEM) &&
                 write(directory + "/stranger.pem", stranger.certificatePEM) &&
                 write(directory + "/leaf.pem", leaf.certificatePEM) &&
                 write(directory + "/leaf.key", leaf.keyPEM);
  return written ? 0 : 2;
}
