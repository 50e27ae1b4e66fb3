# Cross-builds the mips64el Linux program, which is only built, not run: it
# shows that the program compiles for this processor of Debian's.
set(LINECOPY_TRIPLET mips64el-linux-gnuabi64)
set(CMAKE_SYSTEM_PROCESSOR mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
