# Every compiler runs through ccache where it is installed, so that a build
# tree compiles only what no earlier build compiled identically; a machine
# without it builds all the same. The presets put ccache in its depend mode
# (CCACHE_DEPEND), which takes a unit's headers from the compiler's own list
# of them rather than preprocessing it once more.
find_program(LINECOPY_CCACHE ccache)
if(LINECOPY_CCACHE)
  foreach(language C CXX)
    if(NOT DEFINED CMAKE_${language}_COMPILER_LAUNCHER)
      set(CMAKE_${language}_COMPILER_LAUNCHER ${LINECOPY_CCACHE})
    endif()
  endforeach()
endif()
