# SPDX-License-Identifier: ISC
# Run by cpack once it has staged the files of a package, before it packs
# them.

set(root ${CPACK_TEMPORARY_DIRECTORY})

# What only a Debian package holds, as Debian's policy asks: compressed
# manual pages, the licence as the copyright file, the release notes as the
# changelog, and lintian's overrides.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(doc ${root}/usr/${CPACK_IPOTENUSA_DOCDIR})
  file(GLOB_RECURSE pages ${root}/usr/${CPACK_IPOTENUSA_MANDIR}/*.1)
  foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9 -n ${page} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  file(REMOVE ${doc}/LICENSE ${doc}/NEWS)
  file(COPY ${CPACK_IPOTENUSA_DEB_FILES}/copyright DESTINATION ${doc})
  execute_process(COMMAND gzip -9 -n -c ${CPACK_IPOTENUSA_DEB_FILES}/changelog
                  OUTPUT_FILE ${doc}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
  if(CPACK_IPOTENUSA_STATIC)
    # The static program holds a copy of the C library on purpose.
    file(COPY ${CPACK_IPOTENUSA_DEB_FILES}/lintian-overrides
         DESTINATION ${root}/usr/share/lintian/overrides)
    file(RENAME ${root}/usr/share/lintian/overrides/lintian-overrides
         ${root}/usr/share/lintian/overrides/ipotenusa)
  endif()
endif()

# Modes that do not depend on the umask of whoever built and packs: 0755 for
# folders and programs, 0644 for everything else.
execute_process(COMMAND chmod -R u=rwX,go=rX ${root} COMMAND_ERROR_IS_FATAL ANY)
