# SPDX-License-Identifier: ISC
# Run by `cmake --install` before it installs anything: writes down which of
# the folders in ipotenusa_folders, and of their parents, do not exist yet,
# so that uninstall removes those, once empty, and no other.  An earlier
# install's list is kept.

set(made "")
if(EXISTS "${ipotenusa_made}")
  file(STRINGS "${ipotenusa_made}" made)
endif()
foreach(folder IN LISTS ipotenusa_folders)
  if(IS_ABSOLUTE "${folder}")
    set(path "$ENV{DESTDIR}")
  else()
    set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  endif()
  string(REPLACE "/" ";" parts "${folder}")
  foreach(part IN LISTS parts)
    string(APPEND path "/${part}")
    list(FIND made "${path}" known)
    if(NOT IS_DIRECTORY "${path}" AND known LESS 0)
      list(APPEND made "${path}")
    endif()
  endforeach()
endforeach()
list(JOIN made "\n" text)
file(WRITE "${ipotenusa_made}" "${text}\n")
