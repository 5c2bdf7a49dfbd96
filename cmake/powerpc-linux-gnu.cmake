# SPDX-License-Identifier: ISC
# 32-bit big-endian PowerPC Linux: cmake --preset powerpc
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(cross_triple powerpc-linux-gnu)
set(cross_qemu qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
