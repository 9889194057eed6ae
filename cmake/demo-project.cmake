# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# For a -P script that has CTest run the tests of a demo project:
#   demo_project(SOURCE-DIR [CMAKE-ARG...])
# configures the project in a directory of its own below BINARY_DIR, with
# the generator GENERATOR and in the configuration CONFIG where one is
# given, so that runs at the same time leave each other alone. It sets dir
# to that directory, config to ctest's arguments for CONFIG, and ctest to
# the ctest beside this cmake. fail(WHY) removes dir and stops the script.
function(fail why)
  file(REMOVE_RECURSE "${dir}")
  message(FATAL_ERROR "${why}")
endfunction()

macro(demo_project source)
  file(MAKE_DIRECTORY "${BINARY_DIR}")
  execute_process(COMMAND mktemp -d "${BINARY_DIR}/run-XXXXXX" OUTPUT_VARIABLE dir
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE demo_status)
  if(NOT demo_status EQUAL 0)
    message(FATAL_ERROR "mktemp -d ${BINARY_DIR}/run-XXXXXX failed: ${demo_status}")
  endif()
  set(demo_configure "${CMAKE_COMMAND}" -S "${source}" -B "${dir}" -G "${GENERATOR}" ${ARGN})
  set(config "")
  if(NOT CONFIG STREQUAL "")
    list(APPEND demo_configure "-DCMAKE_BUILD_TYPE=${CONFIG}" "-DCMAKE_CONFIGURATION_TYPES=${CONFIG}")
    set(config -C "${CONFIG}")
  endif()
  execute_process(COMMAND ${demo_configure} OUTPUT_VARIABLE demo_out ERROR_VARIABLE demo_out
                  RESULT_VARIABLE demo_status)
  if(NOT demo_status EQUAL 0)
    fail("the demo project ${source} does not configure:\n${demo_out}")
  endif()
  get_filename_component(ctest "${CMAKE_COMMAND}" DIRECTORY)
  set(ctest "${ctest}/ctest")
endmacro()
