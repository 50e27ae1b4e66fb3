# Cross-builds the armhf Linux program. Its programs run under qemu's
# user-mode emulator, which finds the armhf C library in the cross
# compiler's sysroot.
set(LINECOPY_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/${LINECOPY_TRIPLET})
