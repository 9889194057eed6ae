# Installs the build in BUILD_DIR into a fresh PREFIX and checks what lands
# there: the binary, which must run and print the line, and the manual page.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

foreach(file bin/wordlist share/man/man1/wordlist.1)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

execute_process(COMMAND "${PREFIX}/bin/wordlist" RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "four, three, two, one\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "installed wordlist: status ${status}, stdout '${out}', stderr '${err}'")
endif()
file(REMOVE_RECURSE "${PREFIX}")
