# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Makes the release of the commit checked out here, run from the top of the
# checkout as
#   cmake [-DOUTPUT_DIR=DIR] -P dist.cmake    (DIR: build/dist in the checkout)
# RELEASING.md says what it makes, when it refuses, and why the same commit
# gives the same bytes; the comments below say how.
cmake_minimum_required(VERSION 3.25)

get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
include("${SOURCE_DIR}/cmake/news.cmake")
if(NOT DEFINED OUTPUT_DIR)
  set(OUTPUT_DIR "${SOURCE_DIR}/build/dist")
endif()
set(work "${SOURCE_DIR}/build/dist-work")
# What every build step runs under, in place of the caller's environment.
set(clean_env /usr/bin/env -i PATH=/usr/bin:/bin LC_ALL=C)

function(fail why)
  message(FATAL_ERROR "dist: ${why}")
endfunction()

# run(COMMAND... [OUTPUT_FILE FILE] [WORKING_DIRECTORY DIR]): runs the pipeline
# of COMMANDs as execute_process takes them, and sets output to what it
# printed, unless it prints into FILE. Where a command fails, ends with it and
# the last of its messages.
function(run)
  set(capture OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(OUTPUT_FILE IN_LIST ARGN)
    set(capture "")
  endif()
  execute_process(${ARGN} ${capture} RESULTS_VARIABLE statuses ERROR_VARIABLE err)
  foreach(status IN LISTS statuses)
    if(NOT status EQUAL 0)
      list(JOIN ARGN " " pipeline)
      string(LENGTH "${out}${err}" length)
      math(EXPR from "${length} - 4000")
      if(from LESS 0)
        set(from 0)
      endif()
      string(SUBSTRING "${out}${err}" ${from} -1 said)
      fail("${pipeline}: exit statuses ${statuses}\n${said}")
    endif()
  endforeach()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# --- Every refusal, before anything is compiled -------------------------------

find_program(GIT git)
if(NOT GIT)
  fail("git is not installed, and a release is made from a git checkout")
endif()
execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                OUTPUT_VARIABLE top ERROR_VARIABLE why RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
file(REAL_PATH "${SOURCE_DIR}" source)
if(NOT status EQUAL 0 OR NOT top STREQUAL source)
  if(status EQUAL 0)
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

run(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --verify HEAD^{commit})
set(commit "${output}")
# With no changes to the files git tracks, NEWS is the commit's.
wordlist_news("${SOURCE_DIR}/NEWS")
set(version "${WORDLIST_VERSION}")
if(WORDLIST_RELEASE_DATE STREQUAL "unreleased")
  fail("NEWS dates no release: it begins with \"wordlist ${version} (unreleased)\". The \
release commit dates that entry, \"wordlist ${version} (YYYY-MM-DD)\"; see RELEASING.md")
endif()

set(tag "v${version}")
run(COMMAND "${GIT}" -C "${SOURCE_DIR}" for-each-ref "--format=%(objecttype) %(*objectname)"
            "refs/tags/${tag}")
set(tagged "${output}")
if(NOT tagged)
  fail("there is no tag ${tag}. A release is made only from the commit tagged with its \
version; tag this one with: git tag -a ${tag} -m \"wordlist ${version}\"")
elseif(tagged MATCHES "^commit")
  fail("${tag} is a lightweight tag; a release tag is annotated: git tag -a ${tag}")
elseif(NOT tagged STREQUAL "tag ${commit}")
  fail("${tag} tags another commit than HEAD (${commit}): wordlist ${version} is released \
from there. Check that out, or begin the next version in NEWS")
endif()

# The binary tarball holds a static binary, which needs the static C and C++
# libraries; the compiler says where they are without compiling anything.
# GCC N's come in Debian's libstdc++-N-dev and libgcc-N-dev, the C library's in
# libc6-dev.
run(COMMAND ${clean_env} g++ -dumpversion)
string(REGEX MATCH "^[0-9]+" gcc_major "${output}")
set(libraries libc.a libm.a libstdc++.a libgcc.a libgcc_eh.a)
set(debian_libc.a libc6-dev)
set(debian_libm.a libc6-dev)
set(debian_libstdc++.a libstdc++-${gcc_major}-dev)
set(debian_libgcc.a libgcc-${gcc_major}-dev)
set(debian_libgcc_eh.a libgcc-${gcc_major}-dev)
foreach(library IN LISTS libraries)
  run(COMMAND ${clean_env} g++ -print-file-name=${library})
  if(NOT IS_ABSOLUTE "${output}" OR NOT EXISTS "${output}")
    fail("the binary tarball takes a statically linked wordlist, and g++ finds no ${library} \
to link it with (Debian: ${debian_${library}})")
  endif()
  file(REAL_PATH "${output}" path_${library})
endforeach()

# What is linked in, by the Debian packages it comes from: their versions,
# source packages and copyright files.
find_program(DPKG_QUERY dpkg-query)
if(NOT DPKG_QUERY)
  fail("dpkg-query is not installed: dist reads the versions and licences of the libraries it \
links in from the build host's Debian packages")
endif()
# package_of(PATH WHY): sets package to the Debian package that holds PATH,
# which dpkg may know by its name without /usr where /bin is /usr/bin, or
# fails: WHY says what the package was needed for.
function(package_of path why)
  string(REGEX REPLACE "^/usr/" "/" unmerged "${path}")
  execute_process(COMMAND "${DPKG_QUERY}" --search "${path}" "${unmerged}" OUTPUT_VARIABLE owner
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT owner MATCHES "^([^:, ]+)(:[^:, ]+)?: ")
    fail("no Debian package holds ${path}, ${why}")
  endif()
  set(package "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
foreach(library IN LISTS libraries)
  package_of("${path_${library}}" "so its licence cannot be named")
  set(package_${library} "${package}")
  run(COMMAND "${DPKG_QUERY}" --show "--showformat=\${Version}\t\${source:Package}\t\${source:Version}"
              "${package}")
  string(REPLACE "\t" ";" fields "${output}")
  list(GET fields 0 version_${library})
  list(GET fields 1 source_${library})
  list(GET fields 2 source_version_${library})
  file(REAL_PATH "/usr/share/doc/${package_${library}}/copyright" copyright_${library})
endforeach()
set(common_licenses /usr/share/common-licenses)
foreach(file "${common_licenses}/LGPL-2.1" "${common_licenses}/GPL-3" "${copyright_libc.a}"
             "${copyright_libstdc++.a}" "${copyright_libgcc.a}")
  if(NOT EXISTS "${file}")
    fail("${file} is missing: the binary tarball must carry the licences and notices of the \
libraries linked into it")
  endif()
endforeach()
file(READ "${copyright_libstdc++.a}" gcc_copyright)
string(REGEX MATCH "GCC RUNTIME LIBRARY EXCEPTION\n\nVersion 3\\.1.*requirements of the license of GCC\\.\n"
       exception "${gcc_copyright}")
if(NOT exception)
  fail("${copyright_libstdc++.a} does not hold the GCC Runtime Library Exception 3.1")
endif()

foreach(tool tar gzip)
  find_program(${tool}_program ${tool} PATHS /usr/bin /bin NO_DEFAULT_PATH)
  if(NOT ${tool}_program)
    fail("${tool} is not installed")
  endif()
endforeach()

# --- The source tarball ---------------------------------------------------------

run(COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%ct HEAD)
set(epoch "${output}")
cmake_host_system_information(RESULT system QUERY OS_NAME OS_PLATFORM)
string(REPLACE ";" "-" platform "${system}")
string(TOLOWER "${platform}" platform)
set(source_name "wordlist-${version}")
set(binary_name "wordlist-${version}-${platform}")
set(tarballs "${source_name}.tar.gz" "${binary_name}.tar.gz")
message(STATUS "dist: wordlist ${version}, commit ${commit}")

file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}" "${work}")
# What an earlier run left, and the signature made of its checksums, which
# would not be of these.
file(GLOB earlier "${OUTPUT_DIR}/wordlist-*.tar.gz")
file(REMOVE ${earlier} "${OUTPUT_DIR}/SHA256SUMS" "${OUTPUT_DIR}/SHA256SUMS.asc")

# pack(DIR NAME TARBALL): DIR/NAME as a gzipped tarball.
function(pack dir name tarball)
  run(COMMAND "${tar_program}" --create --format=gnu --sort=name --owner=0 --group=0
              --numeric-owner "--mtime=@${epoch}" --mode=u+rwX,go=rX -C "${dir}" "${name}"
      COMMAND "${gzip_program}" -9 -n
      OUTPUT_FILE "${OUTPUT_DIR}/${tarball}")
endfunction()

# Each file as the commit holds it: read with git's plumbing, which applies
# no attribute (export-ignore, export-subst, eol) and no setting (tar.umask,
# core.autocrlf) of the caller's.
set(source "${work}/${source_name}")
run(COMMAND "${GIT}" -C "${SOURCE_DIR}" ls-tree -r --full-tree HEAD)
string(REPLACE "\n" ";" entries "${output}")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^([0-7]+) blob ([0-9a-f]+)\t([^\"].*)$")
    fail("the commit holds an entry that is not a plain file: ${entry}")
  endif()
  set(mode "${CMAKE_MATCH_1}")
  set(object "${CMAKE_MATCH_2}")
  set(path "${source}/${CMAKE_MATCH_3}")
  get_filename_component(parent "${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(mode STREQUAL "120000")
    run(COMMAND "${GIT}" -C "${SOURCE_DIR}" cat-file blob "${object}")
    file(CREATE_LINK "${output}" "${path}" SYMBOLIC)
  else()
    run(COMMAND "${GIT}" -C "${SOURCE_DIR}" cat-file blob "${object}" OUTPUT_FILE "${path}")
    if(mode STREQUAL "100755")
      file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endif()
endforeach()
pack("${work}" "${source_name}" "${source_name}.tar.gz")

# --- The binary, built from those files alone -------------------------------------

message(STATUS "dist: building ${source_name} with the dist preset")
get_filename_component(cmake_bin "${CMAKE_COMMAND}" DIRECTORY)
set(build_env ${clean_env} "HOME=${work}" "SOURCE_DATE_EPOCH=${epoch}")
set(build "${source}/build/dist")
set(staged "${work}/install")
run(COMMAND ${build_env} "${CMAKE_COMMAND}" --preset dist WORKING_DIRECTORY "${source}")
run(COMMAND ${build_env} "${CMAKE_COMMAND}" --build --preset dist WORKING_DIRECTORY "${source}")
run(COMMAND ${build_env} "${cmake_bin}/ctest" --preset dist WORKING_DIRECTORY "${source}")
run(COMMAND ${build_env} "DESTDIR=${staged}" "${CMAKE_COMMAND}" --install "${build}"
            --prefix /usr --strip)
# The suite again, on the stripped binary that ships.
run(COMMAND ${build_env} "WORDLIST_TEST_BINARY=${staged}/usr/bin/wordlist" "${cmake_bin}/ctest"
            --preset dist WORKING_DIRECTORY "${source}")

# --- The binary tarball ------------------------------------------------------------

set(binary "${work}/${binary_name}")
file(MAKE_DIRECTORY "${binary}/licenses")
file(COPY "${staged}/usr/bin/wordlist" "${staged}/usr/share/man/man1/wordlist.1"
          "${source}/LICENSE" "${source}/README.md" "${source}/NEWS"
     DESTINATION "${binary}")
file(COPY_FILE "${common_licenses}/LGPL-2.1" "${binary}/licenses/LGPL-2.1")
file(COPY_FILE "${common_licenses}/GPL-3" "${binary}/licenses/GPL-3")
file(WRITE "${binary}/licenses/GCC-exception-3.1" "${exception}")
file(COPY_FILE "${copyright_libc.a}" "${binary}/licenses/glibc.copyright")
file(COPY_FILE "${copyright_libstdc++.a}" "${binary}/licenses/gcc.copyright")

# package(LIBRARY): "PACKAGE VERSION (source package SOURCE VERSION)"
function(package library)
  set(text "${package_${library}} ${version_${library}} (source package \
${source_${library}} ${source_version_${library}})" PARENT_SCOPE)
endfunction()
package(libc.a)
set(glibc "${text}")
package(libstdc++.a)
set(libstdcxx "${text}")
package(libgcc.a)
set(libgcc "${text}")
file(WRITE "${binary}/NOTICE" "\
wordlist ${version} for ${platform}

wordlist is MIT-licensed: see LICENSE. This binary is linked statically, so
it also holds parts of these libraries, under their own licences:

- The GNU C Library (glibc), from the Debian package
  ${glibc}.
  Licence: LGPL-2.1-or-later, in licenses/LGPL-2.1. Its copyright notices,
  and the licences of its parts: licenses/glibc.copyright.
- The GNU C++ Library (libstdc++), from the Debian package
  ${libstdcxx},
  and GCC's runtime library (libgcc and libgcc_eh), from the Debian package
  ${libgcc}.
  Licence: GPL-3.0-or-later with the GCC Runtime Library Exception 3.1, in
  licenses/GPL-3 and licenses/GCC-exception-3.1. Their copyright notices:
  licenses/gcc.copyright.

Their source, as built into this binary, is in Debian's source packages of
those versions, which apt fetches where its sources list Debian's archive
with deb-src:
  apt-get source ${source_libc.a}=${source_version_libc.a} \
${source_libstdc++.a}=${source_version_libstdc++.a}

To rebuild wordlist, or to relink it with a modified C library: unpack
${source_name}.tar.gz, released beside this tarball, and follow the quick
start in its README.md. Its first command,
  cmake --workflow --preset release && build/release/wordlist
links build/release/wordlist statically with the libraries your compiler
finds. To link it with the libraries in another directory, which are then
found first, configure and build again:
  cmake --preset release -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-L/path/to/lib
  cmake --build build/release
BUILDINFO says how this binary was built.
")

# How the binary was built; the source directory is written <source>. The
# link line is the one the dist preset's generator, Ninja, runs.
run(COMMAND ${clean_env} g++ --version)
string(REGEX REPLACE "\n.*" "" compiler "${output}")
file(READ "${build}/compile_commands.json" commands)
string(JSON compile GET "${commands}" 0 command)
run(COMMAND ${build_env} "${CMAKE_COMMAND}" --build "${build}" -- -t commands wordlist)
string(REGEX REPLACE ".*\n" "" link "${output}")
string(REGEX REPLACE "^: && (.*) && :$" "\\1" link "${link}")
string(STRIP "${link}" link)
run(COMMAND ${clean_env} strip --version)
string(REGEX REPLACE "\n.*" "" strip "${output}")
# The packages of the tools that made the tarballs' bytes, besides the
# libraries above: the same versions make the same bytes.
set(tools "")
foreach(tool g++ ld strip cmake ninja tar gzip)
  run(COMMAND ${clean_env} sh -c "command -v ${tool}")
  file(REAL_PATH "${output}" path)
  package_of("${path}" "the ${tool} that dist runs, so BUILDINFO cannot name its version")
  run(COMMAND "${DPKG_QUERY}" --show "--showformat=\${Version}" "${package}")
  string(APPEND tools "  ${tool}: ${package} ${output}\n")
endforeach()
set(buildinfo "\
wordlist ${version} for ${platform}
commit:      ${commit} (tag ${tag})
compiler:    ${compiler}
C library:   ${glibc}
C++ library: ${libstdcxx}
runtime:     ${libgcc}
CMake:       ${CMAKE_VERSION}, cmake --preset dist, in <source>/build/dist
compile:     ${compile}
link:        ${link}
stripped by: cmake --install --strip, with ${strip}
tools, by Debian package and version:
${tools}")
string(REPLACE "${build}" "<source>/build/dist" buildinfo "${buildinfo}")
string(REPLACE "${source}" "<source>" buildinfo "${buildinfo}")
file(WRITE "${binary}/BUILDINFO" "${buildinfo}")

pack("${work}" "${binary_name}" "${binary_name}.tar.gz")

set(lines "")
foreach(tarball IN LISTS tarballs)
  file(SHA256 "${OUTPUT_DIR}/${tarball}" sum)
  string(APPEND lines "${sum}  ${tarball}\n")
endforeach()
file(WRITE "${OUTPUT_DIR}/SHA256SUMS" "${lines}")
file(REMOVE_RECURSE "${work}")
message(STATUS "dist: ${OUTPUT_DIR}: ${source_name}.tar.gz, ${binary_name}.tar.gz, SHA256SUMS")
