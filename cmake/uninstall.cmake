# SPDX-License-Identifier: ISC
# Removes the files that the last install put in place, as its
# install_manifest.txt lists them, then the folders that installs made, as
# install-folders.cmake wrote them down, if they are empty.  Both lists
# leave out DESTDIR, which applies here as it did to the install.
#
# usage: cmake -DMANIFEST=FILE -DFOLDERS=FILE -P uninstall.cmake

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist")
endif()
file(STRINGS "${MANIFEST}" files)
foreach(file IN LISTS files)
  set(file "$ENV{DESTDIR}${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
if(EXISTS "${FOLDERS}")
  file(STRINGS "${FOLDERS}" folders)
  # Parents come before their children in the list.
  list(REVERSE folders)
  foreach(folder IN LISTS folders)
    set(folder "$ENV{DESTDIR}${folder}")
    file(GLOB left "${folder}/*" "${folder}/.*")
    if(IS_DIRECTORY "${folder}" AND NOT left)
      message(STATUS "Removing ${folder}/")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endforeach()
  file(REMOVE "${FOLDERS}")
endif()
