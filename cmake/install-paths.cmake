# SPDX-License-Identifier: ISC
# Where `cmake --install` puts a path of the install: as CMake does, a
# relative prefix is taken from the folder the install runs in, and DESTDIR
# comes before the absolute path.  Every path is one string, never a list,
# so that blanks, quotes and ";" in it stay.

# ipotenusa_installed_path(VARIABLE PATH): PATH, relative to the prefix
# unless it is absolute, where this install puts it.
function(ipotenusa_installed_path variable path)
  if(NOT IS_ABSOLUTE "${path}")
    get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    set(path "${prefix}/${path}")
  endif()
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    get_filename_component(root "$ENV{DESTDIR}" ABSOLUTE)
    set(path "${root}${path}")
  endif()
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()
