# SPDX-License-Identifier: ISC
# Debian packages and tarballs: `cpack -G DEB` or `cpack -G TGZ` in a build
# folder packs that build's binary, manual pages and documents.

set(CPACK_PACKAGE_NAME ipotenusa)
set(CPACK_PACKAGE_VENDOR "The ipotenusa authors")
set(CPACK_PACKAGE_CONTACT "ipotenusa developers <ipotenusa-devel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "right triangle hypotenuse calculator (Italian dialogue)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "ipotenusa asks, in Italian, for the two legs of a right triangle and\n"
       "prints the hypotenuse, truncated to a whole number, exact for every\n"
       "pair of 32-bit legs.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# One tarball per architecture, so that the packages of several builds can
# stand in one folder.
set(CPACK_PACKAGE_FILE_NAME
    ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux-${CMAKE_SYSTEM_PROCESSOR})

# The Debian name of the architecture the binary is built for; when cross
# building, this is not the architecture of the machine that packs it.
set(deb_arch_x86_64 amd64)
set(deb_arch_AMD64 amd64)
set(deb_arch_i386 i386)
set(deb_arch_i686 i386)
set(deb_arch_armv7l armhf)
set(deb_arch_aarch64 arm64)
set(deb_arch_powerpc powerpc)
set(deb_arch_ppc powerpc)
set(deb_arch_s390x s390x)
if(DEFINED deb_arch_${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch_${CMAKE_SYSTEM_PROCESSOR}})
else()
  message(WARNING "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}; "
                  "cpack -G DEB will use the packing machine's")
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(deb_install_scripts "")
if(IPOTENUSA_STATIC)
  # Debian's checks warn of a static binary; this one is static on purpose.
  set(deb_install_scripts ${PROJECT_SOURCE_DIR}/packaging/deb-files.cmake)
  # A static binary depends on nothing, but it holds a copy of the C
  # library, which Debian records as Built-Using: the glibc source version
  # of the libc.a that the compiler links.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.a
                  OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${libc}" libc)
  execute_process(COMMAND dpkg-query --search ${libc}
                  OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
  set(built_using "")
  if(NOT failed AND owner MATCHES "^([^:, ]+(:[a-z0-9]+)?): ")
    # A cross package names the glibc it was made from in its own
    # Built-Using; the native one is glibc itself.
    execute_process(COMMAND dpkg-query --show
                            "--showformat=\${Built-Using}|\${source:Package} (= \${source:Version})"
                            ${CMAKE_MATCH_1}
                    OUTPUT_VARIABLE fields ERROR_QUIET)
    if(fields MATCHES "(^|, )(glibc \\(= [^)]+\\))")
      set(built_using ${CMAKE_MATCH_2})
    elseif(fields MATCHES "\\|(glibc \\(= [^)]+\\))$")
      set(built_using ${CMAKE_MATCH_1})
    endif()
  endif()
  if(built_using)
    # CPack has no variable for this field; it writes each field's value
    # as it stands, so one more line after the section adds it.
    string(APPEND CPACK_DEBIAN_PACKAGE_SECTION "\nBuilt-Using: ${built_using}")
  else()
    message(WARNING "The Debian package of ${libc} is not known: "
                    "the .deb will lack its Built-Using field")
  endif()
else()
  # A dynamic one gets its library dependencies from dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# The packages' timestamps: the caller's SOURCE_DATE_EPOCH, else the last
# commit's time, else (in a release tarball) the release date in NEWS.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ipotenusa_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  set(ipotenusa_epoch "")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR}
                            log -1 --format=%ct
                    OUTPUT_VARIABLE ipotenusa_epoch
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # Every commit adds a line here: a build after a commit configures
    # again, so that its packages get the new time.
    if(EXISTS ${PROJECT_SOURCE_DIR}/.git/logs/HEAD)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                   ${PROJECT_SOURCE_DIR}/.git/logs/HEAD)
    endif()
  endif()
  if(NOT ipotenusa_epoch MATCHES "^[0-9]+$")
    # Days from 1970-01-01 to the NEWS date, by the proleptic Gregorian
    # calendar (years start in March, so that leap days come last).
    set(y ${release_year})
    if(release_month LESS_EQUAL 2)
      math(EXPR y "${y} - 1")
      math(EXPR m "${release_month} + 9")
    else()
      math(EXPR m "${release_month} - 3")
    endif()
    math(EXPR days "365 * ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${release_day} - 1 - 719468")
    math(EXPR ipotenusa_epoch "${days} * 86400")
  endif()
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack-project.cmake.in
               ${PROJECT_BINARY_DIR}/cpack-project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-project.cmake)

set(CPACK_GENERATOR TGZ)

include(CPack)
