#pragma once

#include "console/console.h"
#include "document/config_data.h"
#include "interview/flags.h"

/// Asks the air-gapped questions on `console` and returns the filled record, with the defaults
/// of the blocks the operator declined. Touches no file. Lets InputEnded through.
ConfigData askBaremetal(Console& console, const InterviewFlags& flags);

/// Runs the air-gapped interview on `console` and writes its document. Returns the exit status:
/// 0, or 2 when the document could not be written. Lets InputEnded through.
int baremetalYAML(Console& console, const InterviewFlags& flags);
