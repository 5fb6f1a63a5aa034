# The static release: one file that runs on any x86-64 Linux with a C library, for air-gapped
# hosts where neither RE2 nor the right OpenSSL can be installed. The C++ runtime, RE2 and
# OpenSSL's libcrypto are linked in from their archives; the C library stays shared, because
# it is present everywhere and links the name service and the loader with the kernel.
#
# OpenSSL keeps the certificate directory it was built with (OPENSSLDIR, /usr/lib/ssl on Debian,
# a link to /etc/ssl) and reads the trusted roots from there at run time; SSL_CERT_FILE and
# SSL_CERT_DIR still point it elsewhere.
option(SETUPSMITH_STATIC_RELEASE
       "Link the C++ runtime, RE2 and OpenSSL statically, leaving only the C library shared" OFF)

if(SETUPSMITH_STATIC_RELEASE)
  find_package(Threads REQUIRED)
  find_library(SETUPSMITH_RE2_ARCHIVE NAMES libre2.a REQUIRED)
  find_library(SETUPSMITH_CRYPTO_ARCHIVE NAMES libcrypto.a REQUIRED)

  # Every module links these imported targets; pointing them at the archives before the build
  # system is generated switches the whole program over at once.
  set_target_properties(PkgConfig::RE2 PROPERTIES INTERFACE_LINK_LIBRARIES
                                                  "${SETUPSMITH_RE2_ARCHIVE};Threads::Threads")
  set_target_properties(
    OpenSSL::Crypto PROPERTIES IMPORTED_LOCATION "${SETUPSMITH_CRYPTO_ARCHIVE}"
                               INTERFACE_LINK_LIBRARIES "Threads::Threads;${CMAKE_DL_LIBS}")

  # --as-needed drops the C library's stubs (libdl, libpthread, libm) when nothing uses them;
  # the release carries no symbols, as the packaged program does not. It is linked at a fixed
  # address: as a position-independent program the loader would first have to patch some twenty
  # thousand pointers in libcrypto's tables, touching a hundred pages and doubling the time
  # `setupsmith version` takes.
  target_link_options(setupsmith PRIVATE -static-libstdc++ -static-libgcc -no-pie
                      LINKER:--as-needed LINKER:--strip-all)
endif()
