# The Windows fault-injection build of the program: linecopy_faults.exe,
# the objects of linecopy.exe with the seam of seam/windows_calls.cpp. The
# C runtime's functions that the program calls directly are bound to the
# seam by --wrap; those that it calls through __imp_ pointers (the system's
# and the runtime's _-named ones) are bound by the seam's own definitions
# of those pointers. main is wrapped so that only the program's calls are
# counted, not those of the runtime's start-up; and of those only the ones
# made from the program's own code, not from the C++ runtime's. The sweep
# that runs it is tests/windows/fault_sweep_test, a Windows program too.
include(windows_calls.cmake)

add_library(fault_seam OBJECT seam/run_record.cpp seam/record_file_windows.cpp
  seam/windows_calls.cpp call_failures.cpp)
target_include_directories(fault_seam PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(fault_seam PRIVATE project_options)

add_executable(linecopy_faults ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(linecopy_faults PRIVATE
  process_entry run_frame text_files failures platform fault_seam)
# The program's code in a section of its own, so that the seam tells the
# program's calls from those that the C++ runtime and the thread library
# make (program_code.ld).
set(program_code_script ${CMAKE_CURRENT_SOURCE_DIR}/program_code.ld)
target_link_options(linecopy_faults PRIVATE "LINKER:-T,${program_code_script}")
set_property(TARGET linecopy_faults APPEND PROPERTY LINK_DEPENDS ${program_code_script})
foreach(call IN ITEMS main free ${LINECOPY_WINDOWS_WRAPPED_CALLS})
  target_link_options(linecopy_faults PRIVATE "LINKER:--wrap=${call}")
endforeach()
linecopy_link_libgcov_past_the_seam(linecopy_faults main free ${LINECOPY_WINDOWS_WRAPPED_CALLS})

# The release program's own objects, for the import check (tests/windows),
# a script that takes them as a file: a list does not pass to a test's
# command whole.
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/linecopy_objects.txt CONTENT
  "$<JOIN:$<TARGET_OBJECTS:linecopy>;$<TARGET_OBJECTS:process_entry>;$<TARGET_FILE:run_frame>;$<TARGET_FILE:text_files>;$<TARGET_FILE:failures>;$<TARGET_FILE:platform>,\n>\n")
