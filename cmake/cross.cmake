# SPDX-License-Identifier: ISC
# What the cross toolchain files share: Debian's cross compiler for
# ${cross_triple}, with its tests run under qemu's user-mode ${cross_qemu}.

set(CMAKE_SYSTEM_NAME Linux)

find_program(cross_cxx NAMES ${cross_triple}-g++)
if(NOT cross_cxx)
  message(FATAL_ERROR "${cross_triple}-g++ not found: install Debian's "
                      "g++-${cross_triple} (never g++-multilib, which removes "
                      "the PowerPC cross compiler)")
endif()
set(CMAKE_CXX_COMPILER ${cross_cxx})

set(CMAKE_FIND_ROOT_PATH /usr/${cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without the emulator the program still builds; only its tests can't run.
# -DIPOTENUSA_EMULATOR= (empty) builds so on purpose.  The emulator finds
# the target's loader and libraries under the cross compiler's folder, for a
# program linked dynamically.
find_program(IPOTENUSA_EMULATOR NAMES ${cross_qemu}
             DOC "The emulator that runs the tests of a cross build (empty: none)")
if(IPOTENUSA_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${IPOTENUSA_EMULATOR} -L /usr/${cross_triple})
endif()
