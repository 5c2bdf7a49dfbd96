# SPDX-License-Identifier: ISC
# Packages, made by cpack in a build folder: `cpack -G DEB` and `cpack -G TGZ`
# pack that build's program, manual pages and documents; the target
# package_source packs the sources.

set(CPACK_PACKAGE_NAME ipotenusa)
set(CPACK_PACKAGE_VENDOR "The ipotenusa authors")
set(CPACK_PACKAGE_CONTACT "${IPOTENUSA_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "right triangle hypotenuse calculator (Italian dialogue)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "ipotenusa asks, in Italian, for the two legs of a right triangle and\n"
       "prints the hypotenuse, truncated to a whole number, exact for every\n"
       "pair of 32-bit legs.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ)
# One tarball per architecture and C library, so that the packages of
# several builds can stand in one folder.
set(libc_suffix "")
if(IPOTENUSA_MUSL)
  set(libc_suffix -musl)
endif()
set(CPACK_PACKAGE_FILE_NAME
    ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux-${CMAKE_SYSTEM_PROCESSOR}${libc_suffix})

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION})
# CMake 3.25's own package_source target hands the build folder's path to
# the shell unquoted, so an apostrophe in it breaks the command.  Under
# another name than CPackSourceConfig.cmake, the source package's
# configuration makes CMake add no such target, and the one at the end of
# this file runs cpack on it.
# One that an earlier configure left would still reserve the name.
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackSourcePackage.cmake)
file(REMOVE ${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake)

# The Debian name of the architecture the program is built for, which
# dpkg-architecture gives for the compiler's GNU triple; when cross
# building, this is not the architecture of the machine that packs it.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
                OUTPUT_VARIABLE triple OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND dpkg-architecture --host-type ${triple} --query DEB_HOST_ARCH
                OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE failed ERROR_QUIET)
if(NOT failed AND deb_arch MATCHES "^[a-z0-9-]+$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch})
else()
  message(WARNING "dpkg-architecture knows no Debian architecture for ${triple}; "
                  "cpack -G DEB will use the packing machine's")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

if(IPOTENUSA_STATIC)
  # A static program depends on nothing, but it holds a copy of the C
  # library, which Debian records as Built-Using: the source version of
  # the libc.a that is linked, glibc's or musl's.
  if(IPOTENUSA_MUSL)
    get_filename_component(libc ${IPOTENUSA_MUSL_GCC_FILE} DIRECTORY)
    set(libc ${libc}/libc.a)
  else()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.a
                    OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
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
    elseif(fields MATCHES "\\|((glibc|musl) \\(= [^)]+\\))$")
      set(built_using ${CMAKE_MATCH_1})
    endif()
  endif()
  # lintian's overrides, for what it says of a static program: a static
  # PIE, it takes for a shared library.
  if(static_pie)
    file(WRITE ${PROJECT_BINARY_DIR}/ipotenusa-deb/lintian-overrides
         "# A static PIE, for a start-up as cheap as /bin/true, which lintian takes\n"
         "# for a shared library that names no libraries it needs.\n"
         "ipotenusa: shared-library-lacks-prerequisites [usr/bin/ipotenusa]\n")
  else()
    file(WRITE ${PROJECT_BINARY_DIR}/ipotenusa-deb/lintian-overrides
         "# Static on purpose: a whole run then costs no more than starting /bin/true.\n"
         "ipotenusa: statically-linked-binary [usr/bin/ipotenusa]\n")
  endif()
  if(built_using)
    # CPack has no variable for this field; it writes each field's value
    # as it stands, so one more line after the section adds it.
    string(APPEND CPACK_DEBIAN_PACKAGE_SECTION "\nBuilt-Using: ${built_using}")
  else()
    message(WARNING "The Debian package of ${libc} is not known: "
                    "the .deb will lack its Built-Using field")
  endif()
elseif(NOT CMAKE_CROSSCOMPILING)
  # A dynamic one gets its library dependencies from dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # dpkg-shlibdeps can't see a cross root: the program needs only the C
  # library, and depends on its package (libc6, libc6.1 on alpha) at the
  # glibc version that the cross root holds.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.so
                  OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${libc}" libc)
  execute_process(COMMAND dpkg-query --search ${libc}
                  OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
  # libc.so belongs to the -dev package of the C library's package.
  if(NOT failed AND owner MATCHES "^((lib[a-z0-9.]+)-dev-[a-z0-9]+-cross)(:[a-z0-9]+)?: ")
    set(libc_package ${CMAKE_MATCH_2})
    execute_process(COMMAND dpkg-query --show --showformat=\${Built-Using} ${CMAKE_MATCH_1}
                    OUTPUT_VARIABLE fields ERROR_QUIET)
    if(fields MATCHES "glibc \\(= ([0-9.]+)")
      set(CPACK_DEBIAN_PACKAGE_DEPENDS "${libc_package} (>= ${CMAKE_MATCH_1})")
    endif()
  endif()
  if(NOT CPACK_DEBIAN_PACKAGE_DEPENDS)
    message(WARNING "The Debian package of ${libc} is not known: "
                    "the .deb will not depend on the C library")
  endif()
endif()

# The Debian-only files, which packaging/stage.cmake puts into the .deb: the
# licence in Debian's machine-readable format, and the release notes (which
# NEWS writes as a Debian changelog) under this build's contact.  They are
# written into a folder of their own, never into debian/: a distribution
# that configures inside its unpacked sources keeps its own there.
set(deb_files ${PROJECT_BINARY_DIR}/ipotenusa-deb)
file(READ LICENSE licence)
string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" permission "${licence}")
string(REGEX REPLACE "\n+$" "" permission "${permission}")
string(REPLACE "\n\n" "\n.\n" permission "${permission}")
string(REPLACE "\n" "\n " permission "${permission}")
file(CONFIGURE OUTPUT ${deb_files}/copyright @ONLY CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ipotenusa
Upstream-Contact: @IPOTENUSA_CONTACT@

Files: *
Copyright: 2026 The ipotenusa authors
License: ISC

License: ISC
 @permission@
]])
file(READ NEWS news)
string(REGEX REPLACE "\n -- [^\n]*>  " "\n -- ${IPOTENUSA_CONTACT}  " news "${news}")
file(WRITE ${deb_files}/changelog "${news}")

# The packages' timestamps: the caller's SOURCE_DATE_EPOCH when cpack runs,
# else the last commit's time, else (in a release tarball) the release date.
set(CPACK_IPOTENUSA_EPOCH ${IPOTENUSA_RELEASE_EPOCH})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -c safe.directory=${PROJECT_SOURCE_DIR}
                          -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commit_time MATCHES "^[0-9]+$")
    set(CPACK_IPOTENUSA_EPOCH ${commit_time})
  endif()
  # Every commit adds a line here: a build after a commit configures
  # again, so that its packages get the new time.
  if(EXISTS ${PROJECT_SOURCE_DIR}/.git/logs/HEAD)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/.git/logs/HEAD)
  endif()
endif()

# What the scripts that cpack runs need to know.
set(CPACK_IPOTENUSA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_IPOTENUSA_DEB_FILES ${deb_files})
set(CPACK_IPOTENUSA_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_IPOTENUSA_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_IPOTENUSA_STATIC ${IPOTENUSA_STATIC})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-project.cmake)
set(CPACK_IPOTENUSA_AR ${CMAKE_AR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/stage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/finish.cmake)

include(CPack)
add_custom_target(package_source
  COMMAND ${CMAKE_CPACK_COMMAND} --config "${CPACK_SOURCE_OUTPUT_CONFIG_FILE}"
  WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
  VERBATIM)
