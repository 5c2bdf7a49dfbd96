# SPDX-License-Identifier: ISC
# Read by cpack before it makes each package.

# The same timestamps in every build of one commit, unless the caller
# chooses them.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_IPOTENUSA_EPOCH})
endif()

# The source tarball holds the files that source-files.cmake picks, not the
# whole source folder with its build folders.
if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
  set(CPACK_INSTALLED_DIRECTORIES "")
  set(CPACK_INSTALL_SCRIPTS ${CPACK_IPOTENUSA_SOURCE_DIR}/packaging/source-files.cmake)
endif()
