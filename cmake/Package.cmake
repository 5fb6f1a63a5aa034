# The Debian package: `make package` (cpack -G DEB in the build tree) writes
# setupsmith_<version>_<arch>.deb with everything `cmake --install` puts in place under /usr,
# and the copyright file and changelog Debian asks of every package. It is made from the
# ordinary build, which links the system's shared libraries; the release file's tree has none.
if(SETUPSMITH_STATIC_RELEASE)
  return()
endif()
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
# The paragraph under the synopsis, as plain lines: cpack indents them by one space, so that apt
# fills them to the width of the screen (a second space would make them fixed text).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "setupsmith asks an operator a fixed sequence of questions for an installation
on Amazon EKS, Google GKE or the operator's own air-gapped machines, tests
every answer on the spot (certificates are verified against the system's
trusted roots) and writes one YAML document of kind InitConfiguration for the
installer. Answers can be typed at a terminal or piped in, one per line.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SETUPSMITH_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SETUPSMITH_DOCS_BASE_URL}/selfhosted/setupsmith")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends is computed from the binary's shared libraries (dpkg-shlibdeps): libc6, libgcc-s1,
# libstdc++6, libssl3, libutf8proc2 and libyaml-0-2, whose security updates then reach the
# program through apt.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Certificates are verified against the system's trusted roots.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")

# The copyright file and the changelog belong to the package alone: a component that
# `cmake --install` leaves out and cpack installs beside the rest. The package is native (its
# version has no Debian revision), so its one changelog is changelog.gz, as policy asks.
set(SETUPSMITH_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package-docs)
set(changelog ${SETUPSMITH_PACKAGE_DOCS}/changelog.gz)
setupsmith_gzip(${changelog} ${PROJECT_SOURCE_DIR}/packaging/changelog
                "Compressing the package's changelog")
add_custom_target(setupsmith_package_docs ALL DEPENDS ${changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};setupsmith;Unspecified;/"
                                 "${CMAKE_BINARY_DIR};setupsmith;debian;/")

# Every date in the package is the last commit's.
set(CPACK_SETUPSMITH_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageDate.cmake)

include(CPack)
