# Cross-builds the armhf Linux program, which is only built, not run: it
# shows that the program compiles for this processor of Debian's.
set(LINECOPY_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
