# The same sources give the same program wherever and whenever they are
# built: source paths, which the failure records carry as the place of a
# raise, are written relative to the source tree, and the Windows linker
# leaves the build time out of the program's header.
set(linecopy_program_targets failures platform text_files run_frame process_entry linecopy)
foreach(target IN LISTS linecopy_program_targets)
  target_compile_options(${target} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
endforeach()
if(WIN32)
  target_link_options(linecopy PRIVATE -Wl,--no-insert-timestamp)
endif()
