# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# With the tests on, configure fails where what they need is missing: it
# leads with the option that builds without the tests, then names all that
# is missing at once, each with its Debian package. With that option, the
# project configures, builds and runs without any of it.
include(${CMAKE_CURRENT_LIST_DIR}/../runcmake/RunCMake.cmake)

run_cmake(Missing -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DWORDLIST_MANPAGE_CHECKS=OFF)
# Debian's GoogleTest is built for libstdc++'s new string ABI; under the old
# one it is found but does not link.
run_cmake(OldAbi -DCMAKE_CXX_FLAGS=-D_GLIBCXX_USE_CXX11_ABI=0 -DWORDLIST_MANPAGE_CHECKS=OFF)
# A tool that is not where the cache says is missing too.
set(gone -DGROFF=/nonexistent/groff -DMANDOC=/nonexistent/mandoc)
run_cmake(NothingTheTestsNeed -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON ${gone})
run_cmake(TestingOff -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON ${gone} -DBUILD_TESTING=OFF)
run_cmake_finish()
