#pragma once

#include "console/console.h"
#include "interview/flags.h"

/// Runs the EKS interview on `console` and writes its document. Returns the exit status:
/// 0, or 2 when the document could not be written. Lets InputEnded through.
int eksYAML(Console& console, const InterviewFlags& flags);
