# SPDX-License-Identifier: ISC
# The RPM build file packs the release that the sources are: its Version,
# and the version of its newest %changelog entry, are the project's.
#
# usage: cmake -DRECIPE=FILE -DVERSION=X.Y.Z -P rpm.cmake

file(STRINGS "${RECIPE}" version ENCODING UTF-8 REGEX "^Version:")
string(REGEX REPLACE "^Version:[ \t]*" "" version "${version}")
if(NOT version STREQUAL VERSION)
  message(FATAL_ERROR "${RECIPE}: Version is ${version}, the project's is ${VERSION}")
endif()
file(STRINGS "${RECIPE}" entries ENCODING UTF-8 REGEX "^\\* ")
list(GET entries 0 newest)
if(NOT newest MATCHES " - ${VERSION}-[0-9]+$")
  message(FATAL_ERROR "${RECIPE}: the newest %changelog entry is not for ${VERSION}: ${newest}")
endif()
