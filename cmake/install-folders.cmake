# SPDX-License-Identifier: ISC
# Run by `cmake --install` before it installs anything: writes down, in the
# record of this DESTDIR, which of the folders in ipotenusa_folders, and of
# all their parents, do not exist yet under it, so that uninstall removes
# those, once empty, and no other.  The record (ipotenusa_record) holds a
# line "DESTDIR<tab>folder<tab>PATH" for each such folder and, once the
# install is done, "DESTDIR<tab>file<tab>PATH" for each file installed,
# the paths without DESTDIR, as install_manifest.txt writes them.  An
# earlier install's folders under the same DESTDIR are kept; other
# DESTDIRs' lines are left alone.  cpack's own installs are not recorded.

if(CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  return()
endif()
set(root "$ENV{DESTDIR}")
set(kept "")
set(made "")
if(EXISTS "${ipotenusa_record}")
  file(STRINGS "${ipotenusa_record}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^\t]*)\t(folder|file)\t(.*)$")
      if(NOT CMAKE_MATCH_1 STREQUAL root)
        list(APPEND kept "${line}")
      elseif(CMAKE_MATCH_2 STREQUAL "folder")
        list(APPEND made "${CMAKE_MATCH_3}")
      endif()
    endif()
  endforeach()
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
    if(NOT IS_DIRECTORY "${root}${path}" AND known LESS 0)
      list(APPEND made "${path}")
    endif()
  endforeach()
endforeach()
foreach(folder IN LISTS made)
  list(APPEND kept "${root}\tfolder\t${folder}")
endforeach()
list(JOIN kept "\n" text)
file(WRITE "${ipotenusa_record}" "${text}\n")
