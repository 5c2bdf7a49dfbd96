# SPDX-License-Identifier: ISC
# 32-bit big-endian PA-RISC Linux: cmake --preset hppa
set(CMAKE_SYSTEM_PROCESSOR parisc)
set(cross_triple hppa-linux-gnu)
set(cross_qemu qemu-hppa)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
