# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# wordlist_call_names(OUTPUT): writes OUTPUT, the lines {NUMBER, "NAME"}, of
# every system call of x86_64 that the kernel headers name, as the C++
# compiler sees them through <sys/syscall.h>, in order of number.
function(wordlist_call_names output)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/call_names.cpp)
  file(WRITE ${source} "#include <sys/syscall.h>\n")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -E -dM ${source}
                  OUTPUT_VARIABLE defined RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "The names of the system calls cannot be read from <sys/syscall.h>: ${error}")
  endif()
  string(REGEX MATCHALL "#define __NR_[a-z0-9_]+ [0-9]+" calls "${defined}")
  set(numbered)
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "#define __NR_([a-z0-9_]+) ([0-9]+)" "\\2;\\1" pair "${call}")
    list(GET pair 0 number)
    list(GET pair 1 name)
    # Padded, so that the lines sort by number.
    string(LENGTH "${number}" digits)
    math(EXPR pad "6 - ${digits}")
    string(REPEAT "0" ${pad} zeros)
    list(APPEND numbered "${zeros}${number} {${number}, \"${name}\"},")
  endforeach()
  list(LENGTH numbered count)
  if(count LESS 300)
    message(FATAL_ERROR "<sys/syscall.h> names only ${count} system calls")
  endif()
  list(SORT numbered)
  list(TRANSFORM numbered REPLACE "^[0-9]+ " "")
  list(JOIN numbered "\n" lines)
  file(CONFIGURE OUTPUT ${output} CONTENT "${lines}\n" @ONLY)
endfunction()
