# SPDX-License-Identifier: ISC
# Run by ctest after the tests (CTestCustom.cmake): lists each test that
# skipped in this run with its reason, which ctest itself does not show.
#
# usage: cmake -DSKIPPED=FOLDER -P skipped.cmake

file(GLOB tests RELATIVE ${SKIPPED} ${SKIPPED}/*)
list(SORT tests)
foreach(test IN LISTS tests)
  file(READ ${SKIPPED}/${test} reason)
  string(STRIP "${reason}" reason)
  # ctest shows what this writes on standard output only.
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "skipped ${test}: ${reason}")
endforeach()
