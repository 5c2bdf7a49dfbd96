# SPDX-License-Identifier: ISC
# Run by cpack for the source tarball: copies into it exactly the project's
# files, and lists them in its MANIFEST.  In a git checkout they are the
# files git tracks; in an unpacked tarball, the files its MANIFEST lists.
# Nothing that a build made, in the sources or beside them, is packed.

set(source ${CPACK_IPOTENUSA_SOURCE_DIR})
if(EXISTS ${source}/MANIFEST)
  file(STRINGS ${source}/MANIFEST files ENCODING UTF-8)
  list(REMOVE_ITEM files MANIFEST)
else()
  execute_process(COMMAND git -c safe.directory=${source} -c core.quotepath=off
                          -C ${source} ls-files
                  OUTPUT_VARIABLE files RESULT_VARIABLE failed ERROR_QUIET)
  string(REGEX REPLACE "\n$" "" files "${files}")
  string(REPLACE "\n" ";" files "${files}")
  if(failed OR NOT files)
    message(FATAL_ERROR "${source} is neither a git checkout nor an unpacked "
                        "release tarball (with its MANIFEST): which of its "
                        "files are the project's is not known")
  endif()
endif()
foreach(file IN LISTS files)
  get_filename_component(folder ${file} DIRECTORY)
  file(COPY ${source}/${file} DESTINATION ${CMAKE_INSTALL_PREFIX}/${folder})
endforeach()
list(APPEND files MANIFEST)
list(SORT files)
list(JOIN files "\n" manifest)
file(WRITE ${CMAKE_INSTALL_PREFIX}/MANIFEST "${manifest}\n")
