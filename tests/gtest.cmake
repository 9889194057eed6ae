# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# wordlist_gtest(TARGET [PROPERTY VALUE...]): registers the GoogleTest cases
# of TARGET with CTest, one test a case, named Suite.Case or
# Instance/Suite.Case/Row, with the label suite, a time-out and any other
# PROPERTYs. They are listed when CTest runs, so that building never runs a
# test binary: a cross build or one that skips the tests needs none to run.
#
# CTest counts a test as skipped where its output holds GoogleTest's skip
# marker anywhere, so the test binaries print no message with the marker in it
# (harness/gtest_main.cpp).
set(wordlist_gtest_timeout 120)
function(wordlist_gtest target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT ${wordlist_gtest_timeout} LABELS suite ${ARGN}
                       DISCOVERY_TIMEOUT ${wordlist_gtest_timeout})
endfunction()
