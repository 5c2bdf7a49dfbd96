# SPDX-License-Identifier: ISC
# 64-bit big-endian s390x Linux: cmake --preset s390x
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(cross_triple s390x-linux-gnu)
set(cross_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
