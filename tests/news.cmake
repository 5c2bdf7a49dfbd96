# SPDX-License-Identifier: ISC
# The release date of each version comes from its own entry in NEWS, also
# when NEWS holds several releases, newest first.
#
# usage: cmake -DWORK=FOLDER -P news.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/news.cmake)

file(WRITE ${WORK}/NEWS [[
ipotenusa (1.1.0) unstable; urgency=medium

  * Second release.

 -- Someone <someone@example.org>  Sun, 07 Mar 2027 12:00:00 +0000

ipotenusa (1.0.0) unstable; urgency=medium

  * First release.

 -- Someone <someone@example.org>  Tue, 22 Dec 2026 12:00:00 +0000
]])
set(failed FALSE)
foreach(case IN ITEMS "1.1.0;2027-03-07;1804377600" "1.0.0;2026-12-22;1797897600")
  list(GET case 0 version)
  list(GET case 1 expected_date)
  list(GET case 2 expected_epoch)
  ipotenusa_release_date(${WORK}/NEWS ${version} date epoch)
  if(NOT date STREQUAL expected_date OR NOT epoch STREQUAL expected_epoch)
    message(SEND_ERROR "${version}: ${date} (${epoch}), expected ${expected_date} (${expected_epoch})")
  endif()
endforeach()
