/*
 * OPENSSL_init_crypto does its work once per process, so every check may call it.
 */
#include "pki/openssl_init.h"

#include <openssl/crypto.h>

void initOpenSSL() { OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr); }
