# A release build yields the same program wherever and whenever it is built:
# source paths, which the failure records carry as the location of a raise, are
# written relative to the source tree, and the Windows linker leaves the
# build time out of the program's header. Other build types keep the full
# paths, by which a debugger finds the sources.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()
endif()

foreach(target IN LISTS linecopy_program_targets)
  target_compile_options(${target} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
endforeach()
if(WIN32)
  target_link_options(linecopy PRIVATE -Wl,--no-insert-timestamp)
endif()
