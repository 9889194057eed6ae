# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Prints the compiler flags and then the linker flags that the configure
# preset PRESET of CMakePresets.json sets, a line each, so that a check can
# look for them in what was built without saying them again.
#   cmake -DPRESETS=CMakePresets.json -DPRESET=NAME -P release/preset-flags.cmake
file(READ "${PRESETS}" presets)
string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON name GET "${presets}" configurePresets ${index} name)
  if(name STREQUAL PRESET)
    foreach(variable CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS)
      string(JSON flags ERROR_VARIABLE missing
             GET "${presets}" configurePresets ${index} cacheVariables ${variable})
      execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${flags}")
    endforeach()
    return()
  endif()
endforeach()
message(FATAL_ERROR "${PRESETS} has no configure preset ${PRESET}")
