#include "call_failures.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace fault_injection {

namespace {

constexpr std::string_view Standard_Stream_Untold =
    "a standard stream that cannot be told is taken for one that is no regular file and is the "
    "same file as none";

using enum Report;
using enum Target_Class;

// The first row of a call whose class matches the target's, or is Any,
// applies.
constexpr Call_Failure Call_Failures[] = {
    // --- Opening and creating a file ---------------------------------------
    {"fopen", Any, EACCES, Refused_Open},
    {"open", Any, EACCES, Refused_Open},
    // A stream that cannot be allocated for lack of memory.
    {"fdopen", Any, ENOMEM, Refused_Open},
    {"fstat", Standard_Stream, EIO, Cannot_Fail, 0, Standard_Stream_Untold},
    {"fstat", Any, EIO, Refused_Stream},
    {"ftruncate", Any, EIO, Refused_Stream},
    {"getcwd", Any, EACCES, Cannot_Fail, 0,
     "without the current directory the full name is the name as given"},
    {"_wfopen", Any, EACCES, Refused_Open},
    {"_wopen", Any, EACCES, Refused_Open},
    // The runtime's table of streams is full.
    {"_wfdopen", Any, EMFILE, Refused_Open},
    {"_chsize_s", Any, ENOSPC, Refused_Stream},
    {"_get_osfhandle", Standard_Stream, EBADF, Cannot_Fail, 0, Standard_Stream_Untold},
    {"_get_osfhandle", Any, EBADF, Refused_Stream},
    {"GetFullPathNameW", Any, windows_error::Filename_Exceeds_Range, Refused_Open, EINVAL},
    {"MultiByteToWideChar", Any, windows_error::No_Unicode_Translation, Refused_Open, EILSEQ},
    {"WideCharToMultiByte", Any, windows_error::No_Unicode_Translation, Refused_Open, EILSEQ},
    {"LCMapStringEx", Any, windows_error::Invalid_Parameter, Refused_Open, EINVAL},
    {"GetFileType", Standard_Stream, windows_error::Invalid_Handle, Cannot_Fail, 0,
     Standard_Stream_Untold},
    {"GetFileType", Any, windows_error::Invalid_Handle, Refused_Stream, EIO},
    {"GetFileInformationByHandleEx", Standard_Stream, windows_error::Access_Denied, Cannot_Fail, 0,
     Standard_Stream_Untold},
    {"GetFileInformationByHandleEx", Any, windows_error::Access_Denied, Refused_Stream, EIO},
    {"GetFileInformationByHandle", Any, windows_error::Access_Denied, Cannot_Fail, 0,
     "the file's identity is then taken from its id, as for a handle that wine gives no volume"},
    {"GetFinalPathNameByHandleW", Any, windows_error::Not_Enough_Memory, Cannot_Fail, 0,
     "a handle without a final path has its volume told by none, as one that the process "
     "inherited has under wine, and files are then told apart by their index"},
    {"GetFileAttributesW", Any, windows_error::Access_Denied, Cannot_Fail, 0,
     "asked only after an open was refused, to tell a folder; unanswered, the open's own error "
     "is the one reported"},

    // --- Reading and writing streams ---------------------------------------
    {"fgets", Any, EIO, Stream_Error},
    {"fgetc", Any, EIO, Stream_Error},
    // A push-back that fails sets no error number.
    {"ungetc", Any, 0, Stream_Error},
    // A write to a file fails when the disk is full; to a standard stream,
    // as to a pipe whose reader has closed it.
    {"fwrite", Standard_Stream, EPIPE, Device_Error},
    {"fwrite", Any, ENOSPC, Device_Error},
    {"fputc", Standard_Stream, EPIPE, Stream_Error},
    {"fputc", Any, ENOSPC, Stream_Error},
    {"fflush", Standard_Stream, EPIPE, Device_Error},
    {"fflush", File_Read, EIO, Device_Error},
    {"fflush", Any, ENOSPC, Device_Error},
    {"fclose", Standard_Stream, EPIPE, Device_Error},
    {"fclose", File_Read, EIO, Device_Error},
    {"fclose", Any, ENOSPC, Device_Error},
    {"setvbuf", Any, EINVAL, Cannot_Fail, 0, "a standard stream left buffered is flushed at exit"},

    // --- Memory ----------------------------------------------------------------
    {"malloc", Any, ENOMEM, Storage_Exhausted},
    {"realloc", Any, ENOMEM, Storage_Exhausted},
    // Without the driver's stack or the fault handler's the program does
    // not start.
    {"mmap", Any, ENOMEM, Heap_Exhausted},
    {"mprotect", Any, ENOMEM, Heap_Exhausted},
    {"munmap", Any, EINVAL, Cannot_Fail, 0,
     "the driver's stack is let go after the copy has ended"},
    {"VirtualAlloc", Any, windows_error::Not_Enough_Memory, Line_Storage_Exhausted},
    {"VirtualFree", Any, windows_error::Invalid_Parameter, Cannot_Fail, 0,
     "the line's storage is let go only at its end, and a region left held is the process's "
     "until it exits"},
    {"VirtualProtect", Any, windows_error::Invalid_Address, Cannot_Fail, 0,
     "the guard page that keeps the stack guarantee free under wine; on Windows itself the "
     "system's own guard page does that, and the protection is refused there"},
    {"VirtualQuery", Any, windows_error::Invalid_Parameter, Cannot_Fail, 0,
     "memory that cannot be probed is taken for unreadable, and a fault near it for no run past "
     "a stack's end"},

    // --- Start-up: fault handling and the standard descriptors ----------------
    {"sigaltstack", Any, ENOMEM, Faults_Not_Caught},
    {"sigaction", Any, EINVAL, Faults_Not_Caught},
    {"signal", Any, EINVAL, Cannot_Fail, 0,
     "the broken-pipe and file-size signals keep their defaults, which matter only to a standard "
     "output whose reader has gone and to a file-size limit"},
    // It fails only when the handler's entry cannot be allocated.
    {"AddVectoredExceptionHandler", Any, windows_error::Not_Enough_Memory, Heap_Exhausted},
    {"SetThreadStackGuarantee", Any, windows_error::Invalid_Parameter, Faults_Not_Caught, EINVAL},
    {"fcntl", Any, EBADF, Cannot_Fail, 0, "only a closed standard descriptor is occupied"},
    // As when the process's descriptor table is full.
    {"pipe", Any, EMFILE, Descriptor_Not_Occupied},
    // As when a concurrent open is allocating the target descriptor.
    {"dup2", Any, EBUSY, Descriptor_Not_Occupied},
    {"close", Any, EIO, Cannot_Fail, 0,
     "what is closed so is a spare end of a pipe or a descriptor whose stream never formed, and "
     "it is let go all the same"},
};

}  // namespace

const Call_Failure* Failure_Of(std::string_view call, Target_Class on) {
  const auto* const found = std::ranges::find_if(Call_Failures, [&](const Call_Failure& row) {
    return row.call == call && (row.on == Target_Class::Any || row.on == on);
  });
  return found == std::end(Call_Failures) ? nullptr : found;
}

}  // namespace fault_injection
