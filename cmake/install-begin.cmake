# SPDX-License-Identifier: ISC
# Run by `cmake --install` before it installs anything: makes each folder
# that the install needs and that is not there yet, its parents and
# DESTDIR's own too, with mode 0755, as install(1) makes them, whatever the
# umask (CMake's own mkdir follows it).  Folders that are there keep their
# modes.  ipotenusa_folders lists the folders, relative to the prefix.

include("${CMAKE_CURRENT_LIST_DIR}/install-paths.cmake")

function(ipotenusa_make_folder folder)
  if(IS_DIRECTORY "${folder}")
    return()
  endif()
  get_filename_component(parent "${folder}" DIRECTORY)
  if(NOT parent STREQUAL folder)
    ipotenusa_make_folder("${parent}")
  endif()
  file(MAKE_DIRECTORY "${folder}")
  file(CHMOD "${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

foreach(folder IN LISTS ipotenusa_folders)
  ipotenusa_installed_path(path "${folder}")
  ipotenusa_make_folder("${path}")
endforeach()
