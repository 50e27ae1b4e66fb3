# Cross-builds the aarch64 Linux program with Debian's cross compiler. The
# programs it makes, the test suites among them, run on an x86-64 machine
# under qemu's user-mode emulator, which finds the aarch64 C library in the
# cross compiler's sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(LINECOPY_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${LINECOPY_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${LINECOPY_TRIPLET}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${LINECOPY_TRIPLET})

set(CMAKE_FIND_ROOT_PATH /usr/${LINECOPY_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
