# SPDX-License-Identifier: ISC
# Run by `cmake --install` before it installs anything: writes down which of
# the folders in ipotenusa_folders, and of all their parents, do not exist
# yet, so that uninstall removes those, once empty, and no other.  As in
# install_manifest.txt, the paths are written without DESTDIR.  An earlier
# install's list is kept.

set(made "")
if(EXISTS "${ipotenusa_made}")
  file(STRINGS "${ipotenusa_made}" made)
endif()
foreach(folder IN LISTS ipotenusa_folders)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  string(REPLACE "/" ";" names "${folder}")
  set(path "")
  foreach(name IN LISTS names)
    if(name STREQUAL "")
      continue()
    endif()
    string(APPEND path "/${name}")
    list(FIND made "${path}" known)
    if(NOT IS_DIRECTORY "$ENV{DESTDIR}${path}" AND known LESS 0)
      list(APPEND made "${path}")
    endif()
  endforeach()
endforeach()
list(JOIN made "\n" text)
file(WRITE "${ipotenusa_made}" "${text}\n")
