# What `cmake --install` puts in place: the program, its shell completions and its manual page.
include(GNUInstallDirs)

install(TARGETS setupsmith RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# setupsmith_gzip(OUTPUT INPUT COMMENT): OUTPUT is made from INPUT as Debian compresses its
# documentation, gzip -9n (no name or time stamp inside, so the same input gives the same bytes).
set(SETUPSMITH_CAPTURE ${CMAKE_CURRENT_LIST_DIR}/Capture.cmake)
function(setupsmith_gzip output input comment)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -P ${SETUPSMITH_CAPTURE} -- gzip -9 -n -c ${input}
    DEPENDS ${input} ${SETUPSMITH_CAPTURE}
    COMMENT "${comment}"
    VERBATIM)
endfunction()

# The completion scripts are printed by the built program itself, so they always cover the
# commands and flags it has. Each entry: shell, file name, directory under the data root.
set(SETUPSMITH_COMPLETIONS
    "bash|setupsmith|bash-completion/completions"
    "zsh|_setupsmith|zsh/vendor-completions"
    "fish|setupsmith.fish|fish/vendor_completions.d")
set(generated)
foreach(entry ${SETUPSMITH_COMPLETIONS})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 shell)
  list(GET entry 1 name)
  list(GET entry 2 dir)
  set(script ${CMAKE_BINARY_DIR}/completions/${shell}/${name})
  add_custom_command(
    OUTPUT ${script}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${script} -P ${CMAKE_CURRENT_LIST_DIR}/Capture.cmake --
            $<TARGET_FILE:setupsmith> completion ${shell}
    DEPENDS setupsmith ${CMAKE_CURRENT_LIST_DIR}/Capture.cmake
    COMMENT "Generating the ${shell} completion script"
    VERBATIM)
  list(APPEND generated ${script})
  install(FILES ${script} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/${dir})
endforeach()

# The manual page is written in man/ with the project's version filled in here and its table of
# answer keys by the question table's program at build time, and installed compressed, as Debian
# expects.
set(SETUPSMITH_MAN_PAGE ${CMAKE_BINARY_DIR}/man/setupsmith.1)
configure_file(${PROJECT_SOURCE_DIR}/man/setupsmith.1.in ${SETUPSMITH_MAN_PAGE}.in @ONLY)
add_custom_command(
  OUTPUT ${SETUPSMITH_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${SETUPSMITH_MAN_PAGE} -P ${SETUPSMITH_CAPTURE} --
          $<TARGET_FILE:interview_man_keys> ${SETUPSMITH_MAN_PAGE}.in
  DEPENDS interview_man_keys ${SETUPSMITH_MAN_PAGE}.in ${SETUPSMITH_CAPTURE}
  COMMENT "Writing the manual page's table of answer keys"
  VERBATIM)
set(man_page ${SETUPSMITH_MAN_PAGE}.gz)
setupsmith_gzip(${man_page} ${SETUPSMITH_MAN_PAGE} "Compressing the manual page")
list(APPEND generated ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

add_custom_target(setupsmith_dist_files ALL DEPENDS ${generated})
