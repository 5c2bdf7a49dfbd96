# SPDX-License-Identifier: ISC
# Removes the files that the last `cmake --install` of this build folder
# put in place, as its record lists them, one path a line, and then the
# record, so that a second uninstall removes nothing; the folders stay.
# Each line is taken whole, whatever bytes it holds.
#
# usage: cmake -DRECORD=FILE -P uninstall.cmake

if(NOT EXISTS "${RECORD}")
  message(STATUS "Nothing to uninstall: no install from this build folder is recorded "
                 "(${RECORD})")
  return()
endif()
file(READ "${RECORD}" lines)
while(NOT lines STREQUAL "")
  string(FIND "${lines}" "\n" end)
  if(end LESS 0)
    set(file "${lines}")
    set(lines "")
  else()
    string(SUBSTRING "${lines}" 0 ${end} file)
    math(EXPR next "${end} + 1")
    string(SUBSTRING "${lines}" ${next} -1 lines)
  endif()
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endwhile()
file(REMOVE "${RECORD}")
