# The Windows fault-injection build of the program: linecopy_faults.exe,
# the objects of linecopy.exe with the seam of seam/windows_calls.cpp. The
# C runtime's functions that the program calls directly are bound to the
# seam by --wrap; those that it calls through __imp_ pointers (the system's
# and the runtime's _-named ones) are bound by the seam's own definitions
# of those pointers. main is wrapped so that only the program's calls are
# counted, not those of the runtime's start-up; and of those only the ones
# made from the program's own code, not from the C++ runtime's. The sweep that runs it
# under wine is fault_sweep_test, built natively (tests/windows).
set(LINECOPY_WINDOWS_WRAPPED_CALLS
  main fgets fgetc ungetc fwrite fputc fflush setvbuf fclose malloc realloc free)
# The pointers that seam/windows_calls.cpp defines.
set(LINECOPY_WINDOWS_IMPORTED_CALLS
  _wfopen _wopen _wfdopen _chsize_s _get_osfhandle
  GetFullPathNameW GetFinalPathNameByHandleW GetFileInformationByHandle
  GetFileInformationByHandleEx GetFileType GetFileAttributesW
  VirtualAlloc VirtualFree VirtualProtect VirtualQuery
  MultiByteToWideChar WideCharToMultiByte LCMapStringEx
  AddVectoredExceptionHandler SetThreadStackGuarantee)

add_library(fault_seam OBJECT seam/run_record.cpp seam/record_file_windows.cpp
  seam/windows_calls.cpp)
target_link_libraries(fault_seam PRIVATE project_options)

# Linked last of the program's own, so that the seam tells the program's
# calls from those that the C++ runtime and the thread library make: only
# the program's code lies below its end.
add_library(fault_seam_end STATIC seam/program_code_end.cpp)

add_executable(linecopy_faults ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(linecopy_faults PRIVATE
  process_entry run_frame text_files failures platform fault_seam fault_seam_end)
foreach(call IN LISTS LINECOPY_WINDOWS_WRAPPED_CALLS)
  target_link_options(linecopy_faults PRIVATE "LINKER:--wrap=${call}")
endforeach()
