# SPDX-License-Identifier: ISC
# Run by cpack for the source tarball: copies into it exactly the files that
# git tracks, or, outside a git checkout (in an unpacked tarball), every file
# but those of the build folders.

set(source ${CPACK_IPOTENUSA_SOURCE_DIR})
execute_process(COMMAND git -c safe.directory=${source} -c core.quotepath=off
                        -C ${source} ls-files
                OUTPUT_VARIABLE files RESULT_VARIABLE failed ERROR_QUIET)
if(failed)
  file(GLOB_RECURSE files RELATIVE ${source} ${source}/*)
  list(FILTER files EXCLUDE REGEX "^build/")
else()
  string(REGEX REPLACE "\n$" "" files "${files}")
  string(REPLACE "\n" ";" files "${files}")
endif()
foreach(file IN LISTS files)
  get_filename_component(folder ${file} DIRECTORY)
  file(COPY ${source}/${file} DESTINATION ${CMAKE_INSTALL_PREFIX}/${folder})
endforeach()
