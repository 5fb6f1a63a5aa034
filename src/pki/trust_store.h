// The trusted roots a certificate is verified against, as one value the run owns.
#pragma once

#include <memory>

struct x509_store_st;

/// The trusted certificates of OpenSSL's default locations (honouring SSL_CERT_DIR and
/// SSL_CERT_FILE), read lazily at the first verification and kept while the value lives.
class TrustStore {
 public:
  TrustStore();
  ~TrustStore();
  TrustStore(const TrustStore&) = delete;
  TrustStore& operator=(const TrustStore&) = delete;

  /// The store with the hashed directory's lookup, made at the first call. Throws
  /// std::bad_alloc when OpenSSL cannot make it.
  x509_store_st* store();
  /// Adds the bundle file's roots; returns false when they had been added before.
  bool addBundle();

 private:
  x509_store_st* store_ = nullptr;
  bool bundleAdded_ = false;
};
