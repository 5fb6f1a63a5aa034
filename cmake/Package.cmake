# The Debian package: `make package` (cpack -G DEB in the build tree) writes
# setupsmith_<version>_<arch>.deb with everything `cmake --install` puts in place under /usr.
set(SETUPSMITH_PACKAGE_MAINTAINER "Vemox Self Hosted <selfhosted@vemox.io>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME setupsmith)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Vemox)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "writes the installation document of a self-hosted Vemox controller")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
 setupsmith asks an operator a fixed sequence of questions for an installation on
 Amazon EKS, Google GKE or the operator's own air-gapped machines, tests every
 answer on the spot (certificates are verified against the system's trusted roots)
 and writes one YAML document of kind InitConfiguration for the installer.
 Answers can be typed at a terminal or piped in, one per line.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SETUPSMITH_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SETUPSMITH_DOCS_BASE_URL}/selfhosted/setupsmith")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends is computed from the binary's shared libraries (dpkg-shlibdeps): libc6, libstdc++6,
# libre2-9 and libssl3 for the ordinary build, libc6 alone for the static release.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Certificates are verified against the system's trusted roots.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")

include(CPack)
