# SPDX-License-Identifier: ISC
# 32-bit ARM Linux, hard float: cmake --preset armhf
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(cross_triple arm-linux-gnueabihf)
set(cross_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
