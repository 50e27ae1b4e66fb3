# Cross-builds the aarch64 Linux program with Debian's cross compiler. The
# programs it makes, the test suites among them, run on an x86-64 machine
# under qemu's user-mode emulator, which finds the aarch64 C library in the
# cross compiler's sysroot.
set(LINECOPY_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${LINECOPY_TRIPLET})
