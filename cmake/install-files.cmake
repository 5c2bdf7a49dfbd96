# SPDX-License-Identifier: ISC
# Run by `cmake --install` once everything else is installed: adds the
# files it installed to the record of this DESTDIR, which
# install-folders.cmake began, and gives the folders that installs under
# it made mode 0755, as install(1) does whatever the umask.

if(CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  return()
endif()
set(root "$ENV{DESTDIR}")
file(STRINGS "${ipotenusa_record}" lines)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^\t]*)\tfolder\t(.*)$" AND CMAKE_MATCH_1 STREQUAL root)
    file(CHMOD "${root}${CMAKE_MATCH_2}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
         OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
set(text "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  string(APPEND text "${root}\tfile\t${file}\n")
endforeach()
file(APPEND "${ipotenusa_record}" "${text}")
