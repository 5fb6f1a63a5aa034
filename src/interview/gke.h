#pragma once

#include "console/console.h"
#include "interview/flags.h"

/// Runs the GKE interview on `console` and writes its document. Returns the exit status:
/// 0, or 2 when the document could not be written. Lets InputEnded through.
int gkeYAML(Console& console, const InterviewFlags& flags);
