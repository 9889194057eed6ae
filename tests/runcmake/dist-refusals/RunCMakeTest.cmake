# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Every reason dist refuses: each case runs cmake -P dist.cmake in a scratch
# release of HEAD, or a copy of it, spoilt in one way, and dist must refuse
# with its reason and have compiled nothing (Refused.cmake). The cases that
# hide a directory from dist do so in a mount namespace of their own, and
# are left out, saying so, where the host makes none.
include(${CMAKE_CURRENT_LIST_DIR}/../RunCMake.cmake)
set(RunCMake_TEST_CHECK "${CMAKE_CURRENT_LIST_DIR}/Refused.cmake")

find_program(GIT git)
if(NOT GIT)
  run_cmake_unmet(git "git is not installed")
  return()
endif()
execute_process(COMMAND "${GIT}" -C "${WORDLIST_SOURCE_DIR}" rev-parse --show-toplevel
                OUTPUT_VARIABLE top ERROR_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_STRIP_TRAILING_WHITESPACE)
file(REAL_PATH "${WORDLIST_SOURCE_DIR}" source)
if(NOT top STREQUAL source)
  run_cmake_unmet(git-checkout "${source} is not the top of a git work tree: ${top}")
  return()
endif()

# git(DIR ARG...): git in DIR, as the release check's own identity.
function(git dir)
  execute_process(COMMAND "${GIT}" -C "${dir}" -c "user.name=wordlist release check"
                          -c user.email=release-check@invalid ${ARGN}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "git ${ARGN} in ${dir}: ${err}")
  endif()
endfunction()

# fresh(CASE): a scratch release of HEAD in CASE, which the case then spoils.
function(fresh case)
  file(REMOVE_RECURSE "${RunCMake_BINARY_DIR}/${case}")
  execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/../../../release/scratch-release.sh"
                          "${WORDLIST_SOURCE_DIR}" "${RunCMake_BINARY_DIR}/${case}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scratch-release.sh failed: ${status}")
  endif()
endfunction()

# unpacked(DIR): the files of HEAD, without git, in DIR.
function(unpacked dir)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND "${GIT}" -C "${WORDLIST_SOURCE_DIR}" archive --format=tar HEAD
                  COMMAND tar -xf - -C "${dir}" RESULTS_VARIABLE statuses)
  if(NOT statuses MATCHES "^0;0$")
    message(FATAL_ERROR "git archive | tar: ${statuses}")
  endif()
endfunction()

# refused(CASE [PREFIX...]): dist, run by way of PREFIX in the directory
# CASE, or in RunCMake_TEST_COMMAND_WORKING_DIRECTORY where that is set.
function(refused case)
  if(NOT DEFINED RunCMake_TEST_COMMAND_WORKING_DIRECTORY)
    set(RunCMake_TEST_COMMAND_WORKING_DIRECTORY "${RunCMake_BINARY_DIR}/${case}")
  endif()
  run_cmake_command(${case} ${ARGN} "${CMAKE_COMMAND}" -P dist.cmake)
endfunction()

fresh(NoGit)
refused(NoGit env PATH=/nonexistent)

# Where there is no git: git looks no further up than the cases' directory,
# which may lie in a checkout of the project.
set(ENV{GIT_CEILING_DIRECTORIES} "${RunCMake_BINARY_DIR}")
unpacked("${RunCMake_BINARY_DIR}/Unpacked")
refused(Unpacked)

unpacked("${RunCMake_BINARY_DIR}/Inside/wordlist")
git("${RunCMake_BINARY_DIR}/Inside" init --quiet)
set(RunCMake_TEST_COMMAND_WORKING_DIRECTORY "${RunCMake_BINARY_DIR}/Inside/wordlist")
refused(Inside)
unset(RunCMake_TEST_COMMAND_WORKING_DIRECTORY)
unset(ENV{GIT_CEILING_DIRECTORIES})

fresh(Changed)
file(APPEND "${RunCMake_BINARY_DIR}/Changed/main.cpp" "\n")
refused(Changed)

fresh(Untagged)
execute_process(COMMAND "${GIT}" -C "${RunCMake_BINARY_DIR}/Untagged" tag --list "v*"
                OUTPUT_VARIABLE tags OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "\n" ";" tags "${tags}")
git("${RunCMake_BINARY_DIR}/Untagged" tag -d ${tags})
refused(Untagged)

fresh(Lightweight)
git("${RunCMake_BINARY_DIR}/Lightweight" tag --force ${tags})
refused(Lightweight)

fresh(Later)
git("${RunCMake_BINARY_DIR}/Later" commit --quiet --allow-empty -m "A commit after the release")
refused(Later)

# NEWS, as before its release commit dates it, and the tag moved onto that.
fresh(Unreleased)
file(READ "${RunCMake_BINARY_DIR}/Unreleased/NEWS" news)
string(REGEX REPLACE "^(wordlist [^ ]+) \\([^)]*\\)" "\\1 (unreleased)" news "${news}")
file(WRITE "${RunCMake_BINARY_DIR}/Unreleased/NEWS" "${news}")
git("${RunCMake_BINARY_DIR}/Unreleased" commit --quiet --all -m "NEWS: not released yet")
git("${RunCMake_BINARY_DIR}/Unreleased" tag --force --annotate -m "an early tag" ${tags})
refused(Unreleased)

# hide: the prefix that runs a command with the directory that follows it
# empty, under a tmpfs in a mount namespace of its own; tried once, on a
# directory of the cases' own.
set(hide unshare --mount sh -c "mount -t tmpfs none \"$0\" && exec \"$@\"")
execute_process(COMMAND ${hide} "${RunCMake_BINARY_DIR}" true RESULT_VARIABLE status
                OUTPUT_VARIABLE why ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE)
if(status EQUAL 0)
  execute_process(COMMAND g++ -print-file-name=libstdc++.a OUTPUT_VARIABLE libstdcxx
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(libraries "${libstdcxx}" DIRECTORY)
  fresh(NoStatic)
  refused(NoStatic ${hide} "${libraries}")
  fresh(NoLicence)
  refused(NoLicence ${hide} /usr/share/common-licenses)
else()
  if(why STREQUAL "")
    set(why "unshare: ${status}")
  endif()
  run_cmake_unmet(mount-namespace "${why}" CASES NoStatic NoLicence)
endif()
run_cmake_finish()
