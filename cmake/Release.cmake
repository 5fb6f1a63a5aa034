# The release file: one program for hosts where nothing can be installed, written by the target
# `release` as setupsmith-<version>-linux-<arch> beside its SHA-256 sum and the licence texts of
# what it carries. The C++ runtime, OpenSSL's libcrypto, utf8proc and libyaml are linked in from
# their archives; the C library stays shared, so that its fixes reach the program from the host, and
# no static-linking terms of glibc apply. No other library is loaded from the host.
#
# OpenSSL keeps the certificate directory it was built with (OPENSSLDIR, /usr/lib/ssl on Debian,
# a link to /etc/ssl) and reads the trusted roots from there at run time; SSL_CERT_FILE and
# SSL_CERT_DIR still point it elsewhere. The program uses libcrypto alone, so libssl is not
# linked.
#
# The option SETUPSMITH_STATIC_RELEASE is declared in the top CMakeLists.txt, where it asks
# FindOpenSSL for the static archive (OPENSSL_USE_STATIC_LIBS) before any module links it.
if(NOT SETUPSMITH_STATIC_RELEASE)
  return()
endif()

find_library(SETUPSMITH_UTF8PROC_ARCHIVE NAMES libutf8proc.a REQUIRED)
find_library(SETUPSMITH_LIBYAML_ARCHIVE NAMES libyaml.a REQUIRED)

# utf8proc and libyaml come through pkg-config, which knows only the shared libraries; the
# imported targets are pointed at the archives before the build system is generated, as
# FindOpenSSL does for OpenSSL.
set_target_properties(PkgConfig::UTF8PROC PROPERTIES INTERFACE_LINK_LIBRARIES
                                                     "${SETUPSMITH_UTF8PROC_ARCHIVE}")
set_target_properties(PkgConfig::LIBYAML PROPERTIES INTERFACE_LINK_LIBRARIES
                                                    "${SETUPSMITH_LIBYAML_ARCHIVE}")

# --as-needed drops the C library's stubs (libdl, libpthread) when nothing uses them. Like every
# hardened program it is position-independent: the loader relocates libcrypto's pointer tables
# before main, about half a millisecond at start, the price of a randomised address.
target_link_options(setupsmith PRIVATE -static-libstdc++ -static-libgcc LINKER:--as-needed)

# The file's name says what it runs on; the sum file names it as sha256sum -c expects, and the
# licence texts are the Debian copyright files of the packages the archives come from.
set(SETUPSMITH_RELEASE_NAME setupsmith-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(SETUPSMITH_RELEASE_FILE ${CMAKE_BINARY_DIR}/${SETUPSMITH_RELEASE_NAME})
set(SETUPSMITH_RELEASE_LICENSES ${SETUPSMITH_RELEASE_FILE}-licenses)
set(licenses)
foreach(entry "libssl-dev|openssl" "libstdc++6|libstdc++-and-libgcc" "libutf8proc-dev|utf8proc"
              "libyaml-dev|libyaml")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 package)
  list(GET entry 1 name)
  set(source /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "The release file needs ${source}: install ${package}")
  endif()
  set(license ${SETUPSMITH_RELEASE_LICENSES}/${name}.copyright)
  add_custom_command(
    OUTPUT ${license}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${license}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND licenses ${license})
endforeach()

add_custom_command(
  OUTPUT ${SETUPSMITH_RELEASE_FILE} ${SETUPSMITH_RELEASE_FILE}.sha256
  COMMAND ${CMAKE_STRIP} --strip-all -o ${SETUPSMITH_RELEASE_FILE} $<TARGET_FILE:setupsmith>
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${SETUPSMITH_RELEASE_FILE}.sha256 -P
          ${CMAKE_CURRENT_LIST_DIR}/Capture.cmake -- sha256sum ${SETUPSMITH_RELEASE_NAME}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS setupsmith ${CMAKE_CURRENT_LIST_DIR}/Capture.cmake
  COMMENT "Writing the release file ${SETUPSMITH_RELEASE_NAME} and its sum"
  VERBATIM)
add_custom_target(release ALL DEPENDS ${SETUPSMITH_RELEASE_FILE} ${licenses})
