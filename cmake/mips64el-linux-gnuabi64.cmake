# Cross-builds the mips64el Linux program, 64-bit little-endian MIPS with
# the n64 calling convention. Its programs run under qemu's user-mode
# emulator, which finds the mips64el C library in the cross compiler's
# sysroot.
set(LINECOPY_TRIPLET mips64el-linux-gnuabi64)
set(CMAKE_SYSTEM_PROCESSOR mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mips64el -L /usr/${LINECOPY_TRIPLET})
