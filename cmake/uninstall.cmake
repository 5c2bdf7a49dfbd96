# SPDX-License-Identifier: ISC
# Removes what the installs under this DESTDIR put in place, as their
# record lists it (install-folders.cmake): the files, then the folders that
# they made, if they are empty.  An install under another DESTDIR, or none,
# is left alone, and so is its record.
#
# usage: cmake -DRECORD=FILE -P uninstall.cmake

set(root "$ENV{DESTDIR}")
set(kept "")
set(files "")
set(folders "")
if(EXISTS "${RECORD}")
  file(STRINGS "${RECORD}" lines)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^\t]*)\t(folder|file)\t(.*)$")
      continue()
    elseif(NOT CMAKE_MATCH_1 STREQUAL root)
      list(APPEND kept "${line}")
    elseif(CMAKE_MATCH_2 STREQUAL "file")
      list(APPEND files "${root}${CMAKE_MATCH_3}")
    else()
      list(APPEND folders "${root}${CMAKE_MATCH_3}")
    endif()
  endforeach()
endif()
if(NOT files AND NOT folders)
  message(FATAL_ERROR "Nothing to uninstall: no install under DESTDIR \"${root}\" "
                      "is recorded in ${RECORD}")
endif()
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
# Parents come before their children in the record.
list(REVERSE folders)
foreach(folder IN LISTS folders)
  file(GLOB left "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "Removing ${folder}/")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
list(JOIN kept "\n" text)
file(WRITE "${RECORD}" "${text}\n")
