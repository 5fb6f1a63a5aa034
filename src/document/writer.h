// Writing the configuration document into a location prepared by output/.
#pragma once

#include <string_view>

#include "document/config_data.h"
#include "document/layouts.h"
#include "output/environment.h"
#include "output/location.h"
#include "output/outcome.h"

/// Writes `layout` rendered with `data` into `location` under the name its output path and the
/// time give, setting `data.ArchiveDirectory` to the document's directory as it renders. All or
/// nothing; prints nothing and never ends the process.
WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, OutputLocation& location,
                             const WriteEnvironment& environment);

/// prepareOutputLocation, then writeConfigYAML into the location, for a caller with no questions
/// to ask in between.
WriteOutcome writeConfigYAML(ConfigData& data, const Layout& layout, std::string_view outputPath,
                             const WriteEnvironment& environment);
