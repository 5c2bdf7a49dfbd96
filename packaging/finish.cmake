# SPDX-License-Identifier: ISC
# Run by cpack once it has made the packages, before it copies them out.
#
# A .deb is an ar archive whose members cpack writes with the modes that the
# umask of its process gives them; ar's deterministic mode writes them again
# as 0644, owned by root, at time 0, whoever packs.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    set(work ${CPACK_TOPLEVEL_DIRECTORY}/members)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    execute_process(COMMAND ${CPACK_IPOTENUSA_AR} t ${deb}
                    OUTPUT_VARIABLE members COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" members "${members}")
    string(REPLACE "\n" ";" members "${members}")
    execute_process(COMMAND ${CPACK_IPOTENUSA_AR} x ${deb}
                    WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${deb})
    execute_process(COMMAND ${CPACK_IPOTENUSA_AR} rcD ${deb} ${members}
                    WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${work})
  endforeach()
endif()
