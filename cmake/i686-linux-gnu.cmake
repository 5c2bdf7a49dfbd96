# SPDX-License-Identifier: ISC
# 32-bit x86 Linux: cmake --preset i686
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_triple i686-linux-gnu)
set(cross_qemu qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
