# SPDX-License-Identifier: ISC
# Run by cpack while it stages the .deb: adds the lintian overrides, which
# belong to Debian's tools, in Debian's place for them (cpack puts the
# staging folder in front of the absolute path).
file(INSTALL ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
     DESTINATION /usr/share/lintian/overrides
     RENAME ipotenusa)
