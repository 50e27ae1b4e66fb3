# The toolchain of every Linux cross build: the processor that the preset
# names in LINECOPY_PROCESSOR, by its row in processors.cmake, Debian's
# cross compiler for the row's triplet, the target's C library in its
# sysroot /usr/<triplet>, and the rest from the row. The preset names the
# row rather than the triplet, so that two rows may share a triplet: a
# processor copied under another name for trial leaves the original's
# preset as it was.
set(CMAKE_SYSTEM_NAME Linux)
# The projects that try_compile configures read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LINECOPY_PROCESSOR)

include(${CMAKE_CURRENT_LIST_DIR}/processors.cmake)
if(NOT LINECOPY_PROCESSOR IN_LIST linecopy_processors)
  message(FATAL_ERROR "No row of cmake/processors.cmake names the processor \"${LINECOPY_PROCESSOR}\"")
endif()
set(CMAKE_SYSTEM_PROCESSOR ${LINECOPY_PROCESSOR})
set(linecopy_triplet ${linecopy_${LINECOPY_PROCESSOR}_triplet})

set(CMAKE_C_COMPILER ${linecopy_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${linecopy_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${linecopy_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(linecopy_runs ${linecopy_${CMAKE_SYSTEM_PROCESSOR}_runs})
if(linecopy_runs STREQUAL "loader")
  # The programs name the sysroot's loader as their interpreter and find the
  # C library and the C++ runtime beside it, and so do those libraries: the
  # older form of the search path (RPATH, not RUNPATH) applies to what the
  # C++ runtime needs too (libm), which the newer one would leave to the
  # loader's cache, where the host's 32-bit C library is listed only once a
  # package that needs it is installed.
  file(GLOB linecopy_loader /usr/${linecopy_triplet}/lib/ld-linux*.so.*)
  # Without it the programs would name an empty interpreter, and the kernel
  # refuses to execute them: a build configured before the cross C library
  # is installed fails here instead.
  if(NOT linecopy_loader)
    execute_process(COMMAND dpkg-architecture -t ${linecopy_triplet} -q DEB_HOST_ARCH
      OUTPUT_VARIABLE linecopy_architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT linecopy_architecture)
      set(linecopy_architecture "<Debian's architecture of ${linecopy_triplet}>")
    endif()
    message(FATAL_ERROR "/usr/${linecopy_triplet}/lib/ld-linux*.so.* matches no file: the "
                        "loader of ${linecopy_triplet} comes with Debian's package "
                        "libc6-${linecopy_architecture}-cross")
  endif()
  set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--dynamic-linker=${linecopy_loader} -Wl,-rpath,/usr/${linecopy_triplet}/lib -Wl,--disable-new-dtags")
elseif(NOT linecopy_runs STREQUAL "native")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${linecopy_runs} -L /usr/${linecopy_triplet})
endif()
