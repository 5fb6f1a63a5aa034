# Read by cpack as it makes the package (CPACK_PROJECT_CONFIG_FILE, see Package.cmake). Every
# date the package carries, its files' times in both tarballs and its ar members' dates, is taken
# from SOURCE_DATE_EPOCH; set here to the last commit's time, so that two builds of one commit give
# the same bytes. One already in the environment is kept. The compressed manual page and
# changelog carry no date at all (gzip -n, see setupsmith_gzip).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C "${CPACK_SETUPSMITH_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The package's date is the last commit's: ${CPACK_SETUPSMITH_SOURCE_DIR} "
                        "is no git checkout (set SOURCE_DATE_EPOCH instead)")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
