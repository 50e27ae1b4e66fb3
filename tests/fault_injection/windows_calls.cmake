# The calls that the Windows seam (seam/windows_calls.cpp) makes fail: the
# ones that the program calls directly, which --wrap binds to the seam, and
# the ones that it calls through __imp_ pointers, which the seam defines.
# free is wrapped too, only to be traced: it has no failure. The Windows
# build links linecopy_faults.exe with them, and its import check checks
# linecopy.exe's objects against them.
set(LINECOPY_WINDOWS_WRAPPED_CALLS
  fgets fgetc ungetc fwrite fputc fflush setvbuf fclose malloc)
set(LINECOPY_WINDOWS_IMPORTED_CALLS
  _wfopen _wopen _wfdopen _chsize_s _get_osfhandle
  GetFullPathNameW GetFinalPathNameByHandleW GetFileInformationByHandle
  GetFileInformationByHandleEx GetFileType GetFileAttributesW
  VirtualAlloc VirtualFree VirtualProtect VirtualQuery
  MultiByteToWideChar WideCharToMultiByte LCMapStringEx
  AddVectoredExceptionHandler SetThreadStackGuarantee)
