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

# The test programs are linked statically too, so that qemu runs them with
# no loader or libraries of the target: with the target's dynamic libraries,
# a test that starts threads hung in qemu-i386.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Without the emulator the program still builds; only its tests can't run.
find_program(cross_emulator NAMES ${cross_qemu})
if(cross_emulator)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${cross_emulator})
endif()
