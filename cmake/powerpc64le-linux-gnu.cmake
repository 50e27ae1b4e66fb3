# Cross-builds the ppc64el Linux program. Its programs run under qemu's
# user-mode emulator, which finds the ppc64el C library in the cross
# compiler's sysroot.
set(LINECOPY_TRIPLET powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le -L /usr/${LINECOPY_TRIPLET})
