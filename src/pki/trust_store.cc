#include "pki/trust_store.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include <new>

#include "pki/openssl_init.h"

// Nothing is read, and OpenSSL is not touched, until the first verification. The hashed
// directory is asked first, a file or two per verification; the bundle file, which holds every
// root at once, is read only the first time the directory cannot complete a chain.
TrustStore::TrustStore() = default;

TrustStore::~TrustStore() { X509_STORE_free(store_); }

X509_STORE* TrustStore::store() {
  if (store_ != nullptr) return store_;
  initOpenSSL();
  store_ = X509_STORE_new();
  if (store_ == nullptr) throw std::bad_alloc();
  X509_LOOKUP* directory = X509_STORE_add_lookup(store_, X509_LOOKUP_hash_dir());
  if (directory != nullptr) X509_LOOKUP_add_dir(directory, nullptr, X509_FILETYPE_DEFAULT);
  ERR_clear_error();
  return store_;
}

bool TrustStore::addBundle() {
  if (bundleAdded_) return false;
  bundleAdded_ = true;
  X509_LOOKUP* file = X509_STORE_add_lookup(store(), X509_LOOKUP_file());
  // A missing or unreadable bundle leaves the directory's roots, as it does for OpenSSL.
  if (file != nullptr) X509_LOOKUP_load_file(file, nullptr, X509_FILETYPE_DEFAULT);
  ERR_clear_error();
  return true;
}
