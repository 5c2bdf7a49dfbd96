# SPDX-License-Identifier: ISC
# ipotenusa_release_date(NEWS VERSION DATE EPOCH): the release date of
# VERSION from its entry in the file NEWS, which is written as a Debian
# changelog: a heading "ipotenusa (VERSION) ...", the changes, then a trailer
# line " -- NAME <ADDRESS>  DATE".  Sets DATE to YYYY-MM-DD and EPOCH to the
# seconds since 1970 of that day's midnight, UTC.

function(ipotenusa_release_date news version date_var epoch_var)
  file(READ "${news}" text)
  string(FIND "\n${text}" "\nipotenusa (${version})" start)
  if(start LESS 0)
    message(FATAL_ERROR "${news} has no entry for ${version}")
  endif()
  string(SUBSTRING "${text}" ${start} -1 entry)
  # The first trailer after the heading, unless another heading comes first.
  string(FIND "${entry}" "\n -- " trailer)
  string(FIND "${entry}" "\nipotenusa (" next)
  if(trailer LESS 0 OR (next GREATER_EQUAL 0 AND next LESS trailer))
    message(FATAL_ERROR "${news}: the entry for ${version} has no trailer line")
  endif()
  string(SUBSTRING "${entry}" ${trailer} -1 entry)
  if(NOT entry MATCHES "^\n -- [^\n]*>  ([^\n]+)")
    message(FATAL_ERROR "${news}: the trailer of ${version} has no date")
  endif()
  execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" "+%Y-%m-%d"
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "${news}: ${version} has a date that date(1) can't read: ${CMAKE_MATCH_1}")
  endif()
  execute_process(COMMAND date -u -d "${date}" +%s
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${date_var} ${date} PARENT_SCOPE)
  set(${epoch_var} ${epoch} PARENT_SCOPE)
endfunction()
