# Cross-builds the s390x Linux program, the big-endian one of Debian's
# processors. Its programs run under qemu's user-mode emulator, which finds
# the s390x C library in the cross compiler's sysroot.
set(LINECOPY_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/${LINECOPY_TRIPLET})
