#pragma once

#include "console/console.h"
#include "document/config_data.h"
#include "interview/flags.h"

/// Asks the GKE questions on `console` and returns the filled record, with the defaults of the
/// blocks the operator declined. Touches no file. Lets InputEnded through.
ConfigData askGKE(Console& console, const InterviewFlags& flags);

/// Runs the GKE interview on `console` and writes its document. Returns the exit status:
/// 0, or 2 when the document could not be written. Lets InputEnded through.
int gkeYAML(Console& console, const InterviewFlags& flags);
