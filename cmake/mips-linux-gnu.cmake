# SPDX-License-Identifier: ISC
# 32-bit big-endian MIPS Linux: cmake --preset mips
set(CMAKE_SYSTEM_PROCESSOR mips)
set(cross_triple mips-linux-gnu)
set(cross_qemu qemu-mips)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
