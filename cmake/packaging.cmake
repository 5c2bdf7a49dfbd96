# Debian packages and tarballs: `cpack -G DEB` or `cpack -G TGZ` in a build
# folder packs that build's binary and manual page.

set(CPACK_PACKAGE_NAME ipotenusa)
set(CPACK_PACKAGE_VENDOR "ipotenusa developers")
set(CPACK_PACKAGE_CONTACT "ipotenusa developers <ipotenusa-devel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "right triangle hypotenuse calculator (Italian dialogue)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "ipotenusa asks, in Italian, for the two legs of a right triangle and\n"
       "prints the hypotenuse, truncated to a whole number, exact for every\n"
       "pair of 32-bit legs.")
set(CPACK_STRIP_FILES ON)

# The Debian name of the architecture the binary is built for; when cross
# building, this is not the architecture of the machine that packs it.
set(deb_arch_x86_64 amd64)
set(deb_arch_AMD64 amd64)
set(deb_arch_i386 i386)
set(deb_arch_i686 i386)
set(deb_arch_powerpc powerpc)
set(deb_arch_ppc powerpc)
set(deb_arch_arm armhf)
set(deb_arch_aarch64 arm64)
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
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A static binary depends on nothing; a dynamic one gets its library
# dependencies from dpkg-shlibdeps.
if(NOT IPOTENUSA_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(CPACK_GENERATOR TGZ)

include(CPack)
