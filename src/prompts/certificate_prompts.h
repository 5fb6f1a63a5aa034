// The prompts for the operator's own TLS certificate and its private key, each pasted as the
// base64 form of a PEM text on one line.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "pki/trust_store.h"

/// Asks `message` until the line's base64 decodes to a certificate that verifies for `fqdn`
/// against `trust`, each refusal one line saying why; returns the base64 text, trimmed. Lets
/// InputEnded through.
std::string promptBase64Cert(Console& console, std::string_view message, std::string_view fqdn,
                             TrustStore& trust);

/// Prints `message` and reads one line until the answer decodes to an unencrypted private key
/// in an accepted form; each refusal is one red line, with no help line. Returns the accepted
/// answer as typed, trimmed. Lets InputEnded through.
std::string promptBase64Key(Console& console, std::string_view message);
