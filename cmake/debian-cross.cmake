# The toolchain of every Linux cross build: Debian's cross compiler for the
# triplet that the preset names in LINECOPY_TRIPLET, the target's C library
# in its sysroot /usr/<triplet>, and the rest from the processor's row in
# processors.cmake.
set(CMAKE_SYSTEM_NAME Linux)
# The builds that try_compile makes run this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LINECOPY_TRIPLET)

include(${CMAKE_CURRENT_LIST_DIR}/processors.cmake)
foreach(processor IN LISTS linecopy_processors)
  if(linecopy_${processor}_triplet STREQUAL "${LINECOPY_TRIPLET}")
    set(CMAKE_SYSTEM_PROCESSOR ${processor})
  endif()
endforeach()
if(NOT CMAKE_SYSTEM_PROCESSOR)
  message(FATAL_ERROR "No processor of cmake/processors.cmake has the triplet \"${LINECOPY_TRIPLET}\"")
endif()

set(CMAKE_C_COMPILER ${LINECOPY_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${LINECOPY_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${LINECOPY_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(linecopy_runs ${linecopy_${CMAKE_SYSTEM_PROCESSOR}_runs})
if(linecopy_runs STREQUAL "loader")
  # The programs name the sysroot's loader and find the C library and the
  # C++ runtime beside it, and so do those libraries: the older form of the
  # search path holds for what the C++ runtime needs too (libm), which the
  # newer one would leave to the loader's cache, where the host's 32-bit C
  # library is listed only once a package that needs it is installed.
  file(GLOB linecopy_loader /usr/${LINECOPY_TRIPLET}/lib/ld-linux*.so.*)
  # Without it the programs would name an empty loader, which the kernel
  # refuses to run them with: a build configured before the cross C library
  # is installed fails here instead.
  if(NOT linecopy_loader)
    execute_process(COMMAND dpkg-architecture -t ${LINECOPY_TRIPLET} -q DEB_HOST_ARCH
      OUTPUT_VARIABLE linecopy_architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT linecopy_architecture)
      set(linecopy_architecture "<Debian's architecture of ${LINECOPY_TRIPLET}>")
    endif()
    message(FATAL_ERROR "/usr/${LINECOPY_TRIPLET}/lib/ld-linux*.so.* matches no file: the "
                        "loader of ${LINECOPY_TRIPLET} comes with Debian's package "
                        "libc6-${linecopy_architecture}-cross")
  endif()
  set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--dynamic-linker=${linecopy_loader} -Wl,-rpath,/usr/${LINECOPY_TRIPLET}/lib -Wl,--disable-new-dtags")
elseif(NOT linecopy_runs STREQUAL "native")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${linecopy_runs} -L /usr/${LINECOPY_TRIPLET})
endif()
