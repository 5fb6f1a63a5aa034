#pragma once

/// Initialises libcrypto for this module, once, on first use and never at start-up. The
/// system's OpenSSL configuration file is not read: the program reads no configuration, and
/// parsing it costs more than everything else a certificate check does.
void initOpenSSL();
