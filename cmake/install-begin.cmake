# SPDX-License-Identifier: ISC
# Run by `cmake --install` before it installs anything: finds which of the
# folders in ipotenusa_folders, of their parents and of DESTDIR's, are not
# there yet, so that install-end.cmake gives those, and only those, mode
# 0755.

set(ipotenusa_made "")
set(root "")
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  get_filename_component(root "$ENV{DESTDIR}" ABSOLUTE)
endif()
foreach(folder IN LISTS ipotenusa_folders)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  string(REPLACE "/" ";" names "${root}/${folder}")
  set(path "")
  foreach(name IN LISTS names)
    if(NOT name STREQUAL "")
      string(APPEND path "/${name}")
      if(NOT IS_DIRECTORY "${path}")
        list(APPEND ipotenusa_made "${path}")
      endif()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES ipotenusa_made)
