# Cross-builds the 32-bit x86 Linux program. An x86-64 kernel runs it
# natively, with no emulator; its programs load the C library and the C++
# runtime of the cross compiler's sysroot, through that sysroot's own
# loader, so that the machine needs no 32-bit libraries installed besides.
set(LINECOPY_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-Wl,--dynamic-linker=/usr/${LINECOPY_TRIPLET}/lib/ld-linux.so.2 -Wl,-rpath,/usr/${LINECOPY_TRIPLET}/lib")
