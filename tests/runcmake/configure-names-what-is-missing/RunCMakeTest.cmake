# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Configure fails where what the build asks for is missing, naming it with
# its Debian package and the option that does without it. With the tests on,
# it leads with the option that builds without them, then names all they
# lack at once; with that option, the project configures, builds and runs
# without any of it. A static build names the static C++ library of the
# compiler's own GCC release.
include(${CMAKE_CURRENT_LIST_DIR}/../RunCMake.cmake)

run_cmake(Missing -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DWORDLIST_MANPAGE_CHECKS=OFF)
# Debian's GoogleTest is built for libstdc++'s new string ABI; under the old
# one it is found but does not link.
run_cmake(OldAbi -DCMAKE_CXX_FLAGS=-D_GLIBCXX_USE_CXX11_ABI=0 -DWORDLIST_MANPAGE_CHECKS=OFF)
# A tool that is not where the cache says is missing too.
set(gone -DGROFF=/nonexistent/groff -DMANDOC=/nonexistent/mandoc)
run_cmake(NothingTheTestsNeed -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON ${gone})
run_cmake(TestingOff -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON ${gone} -DBUILD_TESTING=OFF)
# As where the static libraries are missing, with a compiler of GCC 99: the
# result of the check that they link, given, is not looked for again.
run_cmake(StaticUnavailable -DWORDLIST_STATIC=ON -DWORDLIST_CAN_LINK_STATIC=OFF
          -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=${CMAKE_CURRENT_LIST_DIR}/gcc-99.sh)
run_cmake_finish()
