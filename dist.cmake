# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Makes the release of the commit checked out in SOURCE_DIR, in OUTPUT_DIR:
#   wordlist-VERSION.tar.gz           every file of the commit (git archive)
#   wordlist-VERSION-PLATFORM.tar.gz  BINARY, MANPAGE, LICENSE, README.md, NEWS
#   SHA256SUMS                        the checksums of both
# The same commit gives the same bytes from any clone, path, time or umask:
# entries are owned by 0:0, with fixed modes, in name order, all with the
# commit's time (in the binary tarball, SOURCE_DATE_EPOCH where it is set), and
# gzip stores no name or time. STAGE is a scratch directory of the build.
# Run by the dist target: cmake -DSOURCE_DIR=... -P dist.cmake
cmake_minimum_required(VERSION 3.25)

function(fail why)
  message(FATAL_ERROR "dist: ${why}")
endfunction()

# run(COMMAND... [OUTPUT_FILE FILE]): runs the pipeline of COMMANDs as
# execute_process takes them, and sets output to what it printed, unless it
# prints into FILE. Where a command fails, ends with it and its messages.
function(run)
  set(capture OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(OUTPUT_FILE IN_LIST ARGN)
    set(capture "")
  endif()
  execute_process(${ARGN} ${capture} RESULTS_VARIABLE statuses ERROR_VARIABLE err)
  foreach(status IN LISTS statuses)
    if(NOT status EQUAL 0)
      list(JOIN ARGN " " pipeline)
      fail("${pipeline}: exit statuses ${statuses}\n${err}")
    endif()
  endforeach()
  set(output "${out}" PARENT_SCOPE)
endfunction()

foreach(variable SOURCE_DIR VERSION PLATFORM BINARY MANPAGE STATIC OUTPUT_DIR STAGE)
  if(NOT DEFINED ${variable})
    fail("${variable} is not set")
  endif()
endforeach()

if(NOT STATIC)
  fail("the binary tarball takes a statically linked wordlist, and this build links it \
dynamically. Make the release with: cmake --workflow --preset dist")
endif()

find_program(GIT git)
set(top "")
set(why "git is not installed")
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top ERROR_VARIABLE why
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
endif()
file(REAL_PATH "${SOURCE_DIR}" source)
if(NOT top STREQUAL source)
  if(top)
    set(why "it lies inside ${top}")
  endif()
  fail("needs a git checkout: a release holds the files of a commit, and ${SOURCE_DIR} \
is not the top of a git work tree (${why})")
endif()

run(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no)
if(output)
  fail("the checkout has uncommitted changes. A release holds the files of a commit, so \
commit or stash them first:\n${output}")
endif()

string(REPLACE "." "\\." version_pattern "${VERSION}")
file(STRINGS "${SOURCE_DIR}/NEWS" entry REGEX "^wordlist ${version_pattern}( |$)")
if(NOT entry)
  fail("NEWS has no entry for wordlist ${VERSION}")
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT epoch MATCHES "^[0-9]+$")
    fail("SOURCE_DATE_EPOCH is '${epoch}', not a number of seconds")
  endif()
else()
  run(COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%ct HEAD)
  set(epoch "${output}")
endif()

set(source_name "wordlist-${VERSION}")
set(binary_name "wordlist-${VERSION}-${PLATFORM}")
set(sums SHA256SUMS)
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
file(REMOVE "${OUTPUT_DIR}/${source_name}.tar.gz" "${OUTPUT_DIR}/${binary_name}.tar.gz"
     "${OUTPUT_DIR}/${sums}")

# The user's git settings must not change the bytes: tar.umask sets the
# modes, core.autocrlf the line ends.
run(COMMAND "${GIT}" -C "${SOURCE_DIR}" -c tar.umask=0022 -c core.autocrlf=false
            archive --format=tar "--prefix=${source_name}/" HEAD
    COMMAND gzip -9 -n
    OUTPUT_FILE "${OUTPUT_DIR}/${source_name}.tar.gz")

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/${binary_name}")
file(COPY "${BINARY}" "${MANPAGE}" "${SOURCE_DIR}/LICENSE" "${SOURCE_DIR}/README.md"
          "${SOURCE_DIR}/NEWS"
     DESTINATION "${STAGE}/${binary_name}")
run(COMMAND tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
                "--mtime=@${epoch}" --mode=u+rwX,go=rX -C "${STAGE}" "${binary_name}"
    COMMAND gzip -9 -n
    OUTPUT_FILE "${OUTPUT_DIR}/${binary_name}.tar.gz")
file(REMOVE_RECURSE "${STAGE}")

set(lines "")
foreach(tarball "${source_name}.tar.gz" "${binary_name}.tar.gz")
  file(SHA256 "${OUTPUT_DIR}/${tarball}" sum)
  string(APPEND lines "${sum}  ${tarball}\n")
endforeach()
file(WRITE "${OUTPUT_DIR}/${sums}" "${lines}")
message(STATUS "dist: ${OUTPUT_DIR}: ${source_name}.tar.gz, ${binary_name}.tar.gz, ${sums}")
