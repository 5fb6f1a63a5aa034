# Sanitizer and fuzzing builds.
#
# SETUPSMITH_SANITIZE builds everything (program, libraries and tests) with AddressSanitizer,
# its leak checker and UndefinedBehaviorSanitizer. Every finding ends the process with a failure
# status, so a test that provokes one fails instead of printing a warning nobody reads.
#
# SETUPSMITH_FUZZ (clang only) does the same, instruments every module for libFuzzer's coverage
# feedback and adds the fuzz targets under fuzz/.
option(SETUPSMITH_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer"
       OFF)
option(SETUPSMITH_FUZZ "Build the libFuzzer targets under fuzz/ (clang only, sanitized)" OFF)

if(SETUPSMITH_SANITIZE OR SETUPSMITH_FUZZ)
  if(SETUPSMITH_STATIC_RELEASE)
    message(FATAL_ERROR "The sanitizers need the shared runtime: turn SETUPSMITH_STATIC_RELEASE off")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

if(SETUPSMITH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SETUPSMITH_FUZZ needs clang (configure with CXX=clang++ CC=clang)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  # The targets name module libraries defined further on; CMake resolves them at the end.
  add_subdirectory(${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_BINARY_DIR}/fuzz)
endif()
