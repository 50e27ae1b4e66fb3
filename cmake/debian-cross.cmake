# What every cross build for Linux shares, included by the toolchain file
# named after the target's Debian triplet, which sets LINECOPY_TRIPLET and
# CMAKE_SYSTEM_PROCESSOR first. Debian's cross compiler for the triplet
# builds, and its sysroot /usr/<triplet> holds the target's C library.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${LINECOPY_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${LINECOPY_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${LINECOPY_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
