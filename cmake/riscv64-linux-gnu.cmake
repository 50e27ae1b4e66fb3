# Cross-builds the riscv64 Linux program. Its programs run under qemu's
# user-mode emulator, which finds the riscv64 C library in the cross
# compiler's sysroot.
set(LINECOPY_TRIPLET riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64 -L /usr/${LINECOPY_TRIPLET})
