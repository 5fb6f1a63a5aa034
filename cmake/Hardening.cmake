# Debian's hardening for every object and program of the tree: the flags Debian builds its own
# packages with (DEB_BUILD_MAINT_OPTIONS=hardening=+all), as dpkg-buildflags gives them on the
# machine that builds, so a toolchain update brings its new defaults along. The program is a
# position-independent executable, bound at start (BIND_NOW) with full RELRO, and its objects
# carry the stack protector and glibc's checked calls.
#
# The optimisation level stays the build type's (-O3 in Release): dpkg's -O2 and -g are left
# out, so the hardened program runs the code that was measured. The sanitizer and fuzz trees keep
# their own flags (see Sanitize.cmake); FORTIFY's checked calls would hide accesses from
# AddressSanitizer there.
if(SETUPSMITH_SANITIZE OR SETUPSMITH_FUZZ)
  set(SETUPSMITH_HARDENED OFF)
  return()
endif()
set(SETUPSMITH_HARDENED ON)

find_program(SETUPSMITH_DPKG_BUILDFLAGS dpkg-buildflags)
if(SETUPSMITH_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    # Run from the source tree, so that dpkg's -ffile-prefix-map maps the sources to ".".
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${SETUPSMITH_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O|g)")
    set(hardening_${kind} ${flags})
  endforeach()
else()
  # Without dpkg (another distribution), the same choices written out.
  set(hardening_CPPFLAGS -D_FORTIFY_SOURCE=2)
  set(hardening_CFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
  set(hardening_CXXFLAGS ${hardening_CFLAGS})
  set(hardening_LDFLAGS -Wl,-z,relro -Wl,-z,now)
endif()
string(JOIN " " summary ${hardening_CPPFLAGS} ${hardening_CXXFLAGS} ${hardening_LDFLAGS})
message(STATUS "Hardening: ${summary}")

add_compile_options(${hardening_CPPFLAGS} "$<$<COMPILE_LANGUAGE:C>:${hardening_CFLAGS}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:${hardening_CXXFLAGS}>")
add_link_options(${hardening_LDFLAGS})

# Debian's compiler makes position-independent executables by default, which dpkg-buildflags
# then leaves unsaid; asked of CMake here, so that no other compiler turns it off: the objects
# are compiled position-independent and the programs linked as PIEs.
include(CheckPIESupported)
check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES C CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
  message(FATAL_ERROR "The linker cannot make a position-independent executable: ${pie_output}")
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
