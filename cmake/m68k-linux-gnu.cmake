# SPDX-License-Identifier: ISC
# 32-bit big-endian Motorola 68000 Linux: cmake --preset m68k
set(CMAKE_SYSTEM_PROCESSOR m68k)
set(cross_triple m68k-linux-gnu)
set(cross_qemu qemu-m68k)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
