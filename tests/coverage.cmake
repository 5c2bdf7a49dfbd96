# SPDX-License-Identifier: ISC
# The coverage report of src/, from the counts that the tests left in
# OBJECTS: branches into OUT/coverage-branches.txt, then lines into
# OUT/coverage.txt, failing below LINE_FLOOR or BRANCH_FLOOR per cent.
# gcovr writes its gcov files where the counts are, so two reports must
# never run at once: both are made here, one after the other.
#
# usage: cmake -DGCOVR=... -DROOT=... -DOBJECTS=... -DOUT=...
#              -DLINE_FLOOR=N -DBRANCH_FLOOR=N -P coverage.cmake

set(common --root ${ROOT} --filter ${ROOT}/src/
           --exclude-throw-branches --exclude-unreachable-branches ${OBJECTS})
execute_process(COMMAND ${GCOVR} ${common} --branches --txt ${OUT}/coverage-branches.txt
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${GCOVR} ${common} --fail-under-line ${LINE_FLOOR}
                        --fail-under-branch ${BRANCH_FLOOR} --txt ${OUT}/coverage.txt
                        --print-summary
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "coverage of src/ below ${LINE_FLOOR}% of lines or "
                      "${BRANCH_FLOOR}% of branches: see ${OUT}/coverage.txt")
endif()
