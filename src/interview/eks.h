#pragma once

#include "console/console.h"
#include "document/config_data.h"
#include "interview/ask.h"
#include "interview/flags.h"
#include "pki/trust_store.h"

/// Asks the EKS questions through `asking` and returns the filled record, with the defaults of the
/// blocks the operator declined. Touches no file. Lets InputEnded through.
ConfigData askEKS(Asking asking, const InterviewFlags& flags, TrustStore& trust);
