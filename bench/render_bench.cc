// Writes one EKS document with COUNT namespace labels and COUNT pod tolerations into DIRECTORY,
// and prints the document's size in bytes and the seconds the write took.
//
//   render_bench COUNT DIRECTORY
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/config_data.h"
#include "document/layouts.h"
#include "document/writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_bench COUNT DIRECTORY\n");
    return 1;
  }
  size_t count = std::strtoull(argv[1], nullptr, 10);
  ConfigData data;
  data.HA = true;
  data.Size = "M";
  data.StarDomain = "ctl.example.com";
  data.SuperUserName = "ops@example.com";
  data.PodTolerationsEnabled = true;
  for (size_t i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    data.NamespaceLabels.push_back({"team.example.com/label-" + n, "value-" + n});
    data.Tolerations.push_back({"dedicated-" + n, "Equal", "controller-" + n, "NoSchedule"});
  }

  auto start = std::chrono::steady_clock::now();
  WriteOutcome outcome = writeConfigYAML(data, eksLayout, std::string(argv[2]) + "/bench.yaml",
                                         processWriteEnvironment());
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!outcome.ok()) {
    std::fputs((outcomeText(outcome) + "\n").c_str(), stderr);
    return 2;
  }
  struct stat status;
  if (stat(outcome.path.c_str(), &status) != 0) return 2;
  std::printf("%lld %.6f\n", static_cast<long long>(status.st_size), elapsed.count());
  return 0;
}
