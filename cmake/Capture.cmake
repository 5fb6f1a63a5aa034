# Runs the command given after "--" and writes what it prints on standard output to OUTPUT.
# Used at build time: cmake -DOUTPUT=<file> -P Capture.cmake -- <program> <arguments...>
# A failing command fails the build and leaves no partial file behind.
include(${CMAKE_CURRENT_LIST_DIR}/ScriptCommand.cmake)
if(NOT command OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DOUTPUT=<file> -P Capture.cmake -- <command...>")
endif()
get_filename_component(directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${directory})
execute_process(COMMAND ${command} OUTPUT_FILE ${OUTPUT}.part RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "${command}: ${status}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
