#include "document/writer.h"

#include "document/render.h"
#include "posix/write_all.h"

// The document is rendered straight into the file, a few tens of kilobytes at a time, so even one
// of millions of labels never sits in memory whole; the signals held while the file is written
// wait for the rendering too, a fraction of a second at most.
WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, OutputLocation& location,
                             const WriteEnvironment& environment) {
  return placeDocument(location, environment, [&](int fd) {
    // Only once the directory is known to be the one held: a refused write leaves the record be.
    data.ArchiveDirectory = location.documentDirectory();
    return renderDocument(data, layout,
                          [fd](std::string_view part) { return posix::writeAll(fd, part); });
  });
}

WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, std::string_view outputPath,
                             const WriteEnvironment& environment) {
  PreparedLocation prepared = prepareOutputLocation(outputPath, environment);
  if (!prepared.location) return prepared.failure;
  return writeConfigYAML(data, layout, *prepared.location, environment);
}
