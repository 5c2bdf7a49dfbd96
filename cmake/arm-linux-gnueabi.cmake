# SPDX-License-Identifier: ISC
# 32-bit ARM Linux, soft float (armel): cmake --preset armel
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(cross_triple arm-linux-gnueabi)
set(cross_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
