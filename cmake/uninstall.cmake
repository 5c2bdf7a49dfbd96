# SPDX-License-Identifier: ISC
# Removes the files that the last `cmake --install` of this build folder
# put in place, as its install_manifest.txt lists them, under the prefix
# and DESTDIR that it was given; the folders stay.
#
# usage: cmake -DMANIFEST=FILE -P uninstall.cmake

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist, "
                      "so nothing was installed from this build folder")
endif()
file(STRINGS "${MANIFEST}" files)
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
