#pragma once

#include "console/console.h"
#include "document/config_data.h"
#include "interview/flags.h"

/// Asks the EKS questions on `console` and returns the filled record, with the defaults of the
/// blocks the operator declined. Touches no file. Lets InputEnded through.
ConfigData askEKS(Console& console, const InterviewFlags& flags);

/// Runs the EKS interview on `console` and writes its document. Returns the exit status:
/// 0, or 2 when the document could not be written. Lets InputEnded through.
int eksYAML(Console& console, const InterviewFlags& flags);
