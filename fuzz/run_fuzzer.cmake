# Runs one fuzzer for its fuzz test: cmake -DLOG=<file> -P run_fuzzer.cmake -- <fuzzer> <args...>
# Its output goes to LOG, which a long run fills with progress lines; on success one line of
# figures is printed, on a finding (or any failure) the last lines of LOG, where libFuzzer reports
# the input and its stack, and the test fails.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ScriptCommand.cmake)
if(NOT command OR NOT LOG)
  message(FATAL_ERROR "usage: cmake -DLOG=<file> -P run_fuzzer.cmake -- <fuzzer> <args...>")
endif()
list(GET command 0 fuzzer)
get_filename_component(name ${fuzzer} NAME)

execute_process(COMMAND ${command} OUTPUT_FILE ${LOG} ERROR_FILE ${LOG} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  execute_process(COMMAND tail -n 60 ${LOG})
  message(FATAL_ERROR "${name}: ${status} (the whole output: ${LOG})")
endif()
file(STRINGS ${LOG} figures REGEX "^stat::number_of_executed_units")
message("${name}: ${figures}")
