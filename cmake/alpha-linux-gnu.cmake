# SPDX-License-Identifier: ISC
# 64-bit Alpha Linux, linked dynamically by its preset: cmake --preset alpha
set(CMAKE_SYSTEM_PROCESSOR alpha)
set(cross_triple alpha-linux-gnu)
set(cross_qemu qemu-alpha)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
