# Cross-builds the ppc64el Linux program, which is only built, not run: it
# shows that the program compiles for this processor of Debian's.
set(LINECOPY_TRIPLET powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
