# SPDX-License-Identifier: ISC
# Run by `cmake --install` once everything is installed: writes into
# ipotenusa_record where each installed file went, one path a line, for the
# uninstall.  CMake's install_manifest.txt can't serve: it leaves out
# DESTDIR and splits a path at each ";".  cpack's own installs, into a
# folder of the build, leave the record of the last real install as it was.
# ipotenusa_files lists the files, relative to the prefix.

include("${CMAKE_CURRENT_LIST_DIR}/install-paths.cmake")

if(NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/" AND NOT "$ENV{DESTDIR}" MATCHES "/_CPack_Packages/")
  set(record "")
  foreach(file IN LISTS ipotenusa_files)
    ipotenusa_installed_path(path "${file}")
    string(APPEND record "${path}\n")
  endforeach()
  file(WRITE "${ipotenusa_record}" "${record}")
endif()
