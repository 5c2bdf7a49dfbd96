# SPDX-License-Identifier: ISC
# 64-bit big-endian PowerPC Linux: cmake --preset ppc64
set(CMAKE_SYSTEM_PROCESSOR ppc64)
set(cross_triple powerpc64-linux-gnu)
set(cross_qemu qemu-ppc64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
