# SPDX-License-Identifier: ISC
# Run by `cmake --install` once everything is installed, before CMake
# writes install_manifest.txt from CMAKE_INSTALL_MANIFEST_FILES.
#
# The folders that the install made get mode 0755.  The manifest names each
# file with its DESTDIR, made absolute, so that the uninstall finds the
# files that this install put in place wherever it is run from.  cpack's own
# installs, into a folder of the build, leave the last manifest as it was.

foreach(folder IN LISTS ipotenusa_made)
  file(CHMOD "${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
if(CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/" OR "$ENV{DESTDIR}" MATCHES "/_CPack_Packages/")
  set(CMAKE_INSTALL_MANIFEST_FILES "")
  if(EXISTS "${ipotenusa_manifest}")
    file(STRINGS "${ipotenusa_manifest}" CMAKE_INSTALL_MANIFEST_FILES)
  endif()
elseif(NOT "$ENV{DESTDIR}" STREQUAL "")
  get_filename_component(root "$ENV{DESTDIR}" ABSOLUTE)
  list(TRANSFORM CMAKE_INSTALL_MANIFEST_FILES PREPEND "${root}")
endif()
