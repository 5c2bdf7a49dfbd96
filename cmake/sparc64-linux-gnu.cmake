# SPDX-License-Identifier: ISC
# 64-bit SPARC Linux, big-endian: cmake --preset sparc64
set(CMAKE_SYSTEM_PROCESSOR sparc64)
set(cross_triple sparc64-linux-gnu)
set(cross_qemu qemu-sparc64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
