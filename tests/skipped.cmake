# SPDX-License-Identifier: ISC
# Run by ctest after the tests (CTestCustom.cmake): lists each test that
# skipped in this run with its reason, which ctest itself does not show.
# With TEST and WHY, it is a test that skips for that reason: it leaves the
# reason in FOLDER and says it, in words that the test's
# SKIP_REGULAR_EXPRESSION finds.
#
# usage: cmake -DSKIPPED=FOLDER [-DTEST=NAME -DWHY=REASON] -P skipped.cmake

if(DEFINED TEST)
  file(WRITE ${SKIPPED}/${TEST} "${WHY}\n")
  message("${WHY}")
  return()
endif()
file(GLOB tests RELATIVE ${SKIPPED} ${SKIPPED}/*)
list(SORT tests)
foreach(test IN LISTS tests)
  file(READ ${SKIPPED}/${test} reason)
  string(STRIP "${reason}" reason)
  # ctest shows what this writes on standard output only.
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "skipped ${test}: ${reason}")
endforeach()
