// The platform layer's calls, as the Windows fault-injection build links
// them. The C runtime's stream and heap functions are called directly, and
// the linker's --wrap binds every reference to the __wrap_ version below.
// The others (the system's and the C runtime's own _-named ones) are called
// through their __imp_ pointers, which --wrap does not reach; this file
// defines those pointers, and the import library's are then never linked.
// The real function is looked up in its DLL by name.
//
// Only calls made once main has started, and from the program's own code,
// are counted: what the C runtime's start-up calls before it, and what the
// C++ runtime and its thread library call for themselves (the exception
// objects, their thread-local state), are none of the program's. A failure
// looks the way the real call reports it: its result, errno or the last error
// of the call's row in the table of call failures, and for reads and writes
// the stream's error indicator.
//
// LINECOPY_FAULT_PLANT, when set, makes the first write to output.txt load
// from address 0: a fault to be handled, so that a run sees the handler
// report it and what the probe of memory tells.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "run_record.h"

#define CALL_SITE __builtin_return_address(0)

extern "C" {
int __real_main(int count, char** arguments);
// Where the program's own code begins and ends (program_code.ld).
extern const char fault_injection_program_code_start[];
extern const char fault_injection_program_code_stop[];
char* __real_fgets(char* buffer, int limit, std::FILE* stream);
int __real_fgetc(std::FILE* stream);
int __real_ungetc(int byte, std::FILE* stream);
std::size_t __real_fwrite(const void* bytes, std::size_t size, std::size_t count,
                          std::FILE* stream);
int __real_fputc(int byte, std::FILE* stream);
int __real_fflush(std::FILE* stream);
int __real_setvbuf(std::FILE* stream, char* buffer, int mode, std::size_t size);
int __real_fclose(std::FILE* stream);
void* __real_malloc(std::size_t size);
void __real_free(void* block);
}

namespace {

using fault_injection::Class_Of;
using fault_injection::Fail_With;
using fault_injection::Should_Fail;
using fault_injection::Target_Of;

bool armed = false;
// The name that the platform layer last converted to a wide string: the
// full name's calls work on it.
std::string name_in_hand;
// The seam's own bookkeeping allocates memory too, which is no call of the
// program's.
bool in_seam = false;

class Seam_Work {
 public:
  Seam_Work() : outer_(in_seam) { in_seam = true; }
  Seam_Work(const Seam_Work&) = delete;
  Seam_Work& operator=(const Seam_Work&) = delete;
  ~Seam_Work() { in_seam = outer_; }

 private:
  bool outer_;
};

bool Counting() {
  return armed && !in_seam;
}

bool From_Program(const void* site) {
  const auto at = reinterpret_cast<std::uintptr_t>(site);
  return at >= reinterpret_cast<std::uintptr_t>(fault_injection_program_code_start) &&
         at < reinterpret_cast<std::uintptr_t>(fault_injection_program_code_stop);
}

bool Fails(const char* call, const std::string& target, const void* site) {
  if (!Counting() || !From_Program(site)) return false;
  const Seam_Work work;
  return Should_Fail(call, target, site);
}

template <typename Function>
Function* Real(const wchar_t* module, const char* name) {
  const FARPROC found = GetProcAddress(GetModuleHandleW(module), name);
  if (found == nullptr) std::abort();
  // The documented way from a DLL's export to a function of its type.
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(found));
}

// The real function, looked up once.
#define REAL(module, function)                                               \
  ([] {                                                                      \
    static auto* const real = Real<decltype(::function)>(module, #function); \
    return real;                                                             \
  }())
#define KERNEL32 L"kernel32.dll"
#define MSVCRT L"msvcrt.dll"

// Which file a handle refers to: the handles of the streams that were opened,
// and of the standard ones.
std::map<HANDLE, std::string>& Handle_Names() {
  static std::map<HANDLE, std::string> names;
  return names;
}

HANDLE Handle_Of(int descriptor) {
  return reinterpret_cast<HANDLE>(REAL(MSVCRT, _get_osfhandle)(descriptor));
}

std::string Target_Of_Handle(HANDLE handle) {
  const auto found = Handle_Names().find(handle);
  return found == Handle_Names().end() ? "unknown-handle" : found->second;
}

// The names of the sweep's files are ASCII.
std::string Narrow(const wchar_t* wide) {
  std::string narrow;
  for (; *wide != L'\0'; ++wide) narrow += static_cast<char>(*wide);
  return narrow;
}

std::string Narrow(const char* utf8) {
  return utf8;
}

void Stream_Opened(std::FILE* stream, const std::string& name, const char* mode) {
  if (!Counting()) return;
  const Seam_Work work;
  fault_injection::Stream_Opened(stream, name.c_str(), mode);
  Handle_Names()[Handle_Of(_fileno(stream))] = name;
}

// What a failed read or write leaves in a stream of this C runtime; a
// failed flush also drops what was buffered, as the runtime's own does.
void Set_Error_Indicator(std::FILE* stream) {
  stream->_flag |= _IOERR;
}

void Drop_Buffer(std::FILE* stream) {
  stream->_ptr = stream->_base;
  stream->_cnt = 0;
}

void Plant_Fault_At_First_Write(std::FILE* stream) {
  static bool planted = false;
  if (planted || !Counting() || std::getenv("LINECOPY_FAULT_PLANT") == nullptr ||
      Target_Of(stream) != "output.txt") {
    return;
  }
  planted = true;
  volatile const int* const nowhere = nullptr;
  (void)*nowhere;
}

// The failure of a system call: its result, and the last error of its row
// in the table of call failures.
template <typename Result>
Result Failed(Result result, std::string_view call) {
  SetLastError(static_cast<DWORD>(fault_injection::Last_Error_Of(call)));
  return result;
}

namespace windows_error = fault_injection::windows_error;
static_assert(windows_error::Access_Denied == ERROR_ACCESS_DENIED);
static_assert(windows_error::Invalid_Handle == ERROR_INVALID_HANDLE);
static_assert(windows_error::Not_Enough_Memory == ERROR_NOT_ENOUGH_MEMORY);
static_assert(windows_error::Invalid_Parameter == ERROR_INVALID_PARAMETER);
static_assert(windows_error::Filename_Exceeds_Range == ERROR_FILENAME_EXCED_RANGE);
static_assert(windows_error::Invalid_Address == ERROR_INVALID_ADDRESS);
static_assert(windows_error::No_Unicode_Translation == ERROR_NO_UNICODE_TRANSLATION);

}  // namespace

extern "C" {

int __wrap_main(int count, char** arguments) {
  fault_injection::Start_Record();
  Handle_Names()[Handle_Of(0)] = "stdin";
  Handle_Names()[Handle_Of(1)] = "stdout";
  Handle_Names()[Handle_Of(2)] = "stderr";
  // Runs before the record is written, which allocates memory of its own.
  std::atexit([] { armed = false; });
  armed = true;
  return __real_main(count, arguments);
}

char* __wrap_fgets(char* buffer, int limit, std::FILE* stream) {
  if (Fails("fgets", Target_Of(stream), CALL_SITE)) {
    Set_Error_Indicator(stream);
    Fail_With("fgets");
    return nullptr;
  }
  return __real_fgets(buffer, limit, stream);
}

int __wrap_fgetc(std::FILE* stream) {
  if (Fails("fgetc", Target_Of(stream), CALL_SITE)) {
    Set_Error_Indicator(stream);
    Fail_With("fgetc");
    return EOF;
  }
  return __real_fgetc(stream);
}

int __wrap_ungetc(int byte, std::FILE* stream) {
  if (Fails("ungetc", Target_Of(stream), CALL_SITE)) return EOF;
  return __real_ungetc(byte, stream);
}

std::size_t __wrap_fwrite(const void* bytes, std::size_t size, std::size_t count,
                          std::FILE* stream) {
  if (Fails("fwrite", Target_Of(stream), CALL_SITE)) {
    Set_Error_Indicator(stream);
    Fail_With("fwrite", Class_Of(stream));
    return 0;
  }
  Plant_Fault_At_First_Write(stream);
  return __real_fwrite(bytes, size, count, stream);
}

int __wrap_fputc(int byte, std::FILE* stream) {
  if (Fails("fputc", Target_Of(stream), CALL_SITE)) {
    Set_Error_Indicator(stream);
    Fail_With("fputc", Class_Of(stream));
    return EOF;
  }
  return __real_fputc(byte, stream);
}

int __wrap_fflush(std::FILE* stream) {
  if (Fails("fflush", Target_Of(stream), CALL_SITE)) {
    Set_Error_Indicator(stream);
    Drop_Buffer(stream);
    Fail_With("fflush", Class_Of(stream));
    return EOF;
  }
  return __real_fflush(stream);
}

int __wrap_setvbuf(std::FILE* stream, char* buffer, int mode, std::size_t size) {
  if (Fails("setvbuf", Target_Of(stream), CALL_SITE)) {
    Fail_With("setvbuf");
    return -1;
  }
  return __real_setvbuf(stream, buffer, mode, size);
}

// The stream is closed all the same, as a close that fails does.
int __wrap_fclose(std::FILE* stream) {
  const bool fail = Fails("fclose", Target_Of(stream), CALL_SITE);
  const fault_injection::Target_Class on = Class_Of(stream);
  if (Counting()) {
    const Seam_Work work;
    fault_injection::Stream_Closed(stream);
  }
  const int closed = __real_fclose(stream);
  if (!fail) return closed;
  Fail_With("fclose", on);
  return EOF;
}

void* __wrap_malloc(std::size_t size) {
  if (Fails("malloc", "heap", CALL_SITE)) {
    Fail_With("malloc");
    return nullptr;
  }
  void* block = __real_malloc(size);
  if (Counting() && From_Program(CALL_SITE) && block != nullptr) {
    const Seam_Work work;
    fault_injection::Block_Held(block);
  }
  return block;
}

void __wrap_free(void* block) {
  if (Counting() && block != nullptr) {
    const Seam_Work work;
    fault_injection::Block_Released(block);
  }
  __real_free(block);
}

}  // extern "C"

namespace {

// The C runtime's own.

FILE* Wrapped_wfopen(const wchar_t* name, const wchar_t* mode) {
  if (Fails("_wfopen", Narrow(name), CALL_SITE)) {
    Fail_With("_wfopen");
    return nullptr;
  }
  std::FILE* stream = REAL(MSVCRT, _wfopen)(name, mode);
  if (stream != nullptr) Stream_Opened(stream, Narrow(name), mode[0] == L'r' ? "r" : "w");
  return stream;
}

int Wrapped_wopen(const wchar_t* name, int flags, ...) {
  if (Fails("_wopen", Narrow(name), CALL_SITE)) {
    Fail_With("_wopen");
    return -1;
  }
  // The program always passes the permissions: it may create the file.
  va_list rest;
  va_start(rest, flags);
  const int permissions = va_arg(rest, int);
  va_end(rest);
  const int descriptor = REAL(MSVCRT, _wopen)(name, flags, permissions);
  if (Counting() && descriptor >= 0) {
    const Seam_Work work;
    fault_injection::Descriptor_Opened(descriptor, Narrow(name).c_str());
  }
  return descriptor;
}

FILE* Wrapped_wfdopen(int descriptor, const wchar_t* mode) {
  const std::string target = fault_injection::Target_Of_Descriptor(descriptor);
  if (Fails("_wfdopen", target, CALL_SITE)) {
    Fail_With("_wfdopen");
    return nullptr;
  }
  std::FILE* stream = REAL(MSVCRT, _wfdopen)(descriptor, mode);
  if (stream != nullptr) Stream_Opened(stream, target, mode[0] == L'r' ? "r" : "w");
  return stream;
}

// It returns the error and sets errno to it as well.
errno_t Wrapped_chsize_s(int descriptor, __int64 size) {
  if (Fails("_chsize_s", fault_injection::Target_Of_Descriptor(descriptor), CALL_SITE)) {
    Fail_With("_chsize_s");
    return errno;
  }
  return REAL(MSVCRT, _chsize_s)(descriptor, size);
}

intptr_t Wrapped_get_osfhandle(int descriptor) {
  if (Fails("_get_osfhandle", fault_injection::Target_Of_Descriptor(descriptor), CALL_SITE)) {
    Fail_With("_get_osfhandle");
    return reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
  }
  return REAL(MSVCRT, _get_osfhandle)(descriptor);
}

// The system's.

DWORD WINAPI Wrapped_GetFullPathNameW(LPCWSTR name, DWORD capacity, LPWSTR full,
                                      LPWSTR* file_part) {
  if (Fails("GetFullPathNameW", Narrow(name), CALL_SITE)) {
    return Failed<DWORD>(0, "GetFullPathNameW");
  }
  return REAL(KERNEL32, GetFullPathNameW)(name, capacity, full, file_part);
}

DWORD WINAPI Wrapped_GetFinalPathNameByHandleW(HANDLE handle, LPWSTR path, DWORD capacity,
                                               DWORD flags) {
  if (Fails("GetFinalPathNameByHandleW", Target_Of_Handle(handle), CALL_SITE)) {
    return Failed<DWORD>(0, "GetFinalPathNameByHandleW");
  }
  return REAL(KERNEL32, GetFinalPathNameByHandleW)(handle, path, capacity, flags);
}

BOOL WINAPI Wrapped_GetFileInformationByHandle(HANDLE handle,
                                               LPBY_HANDLE_FILE_INFORMATION information) {
  if (Fails("GetFileInformationByHandle", Target_Of_Handle(handle), CALL_SITE)) {
    return Failed<BOOL>(FALSE, "GetFileInformationByHandle");
  }
  return REAL(KERNEL32, GetFileInformationByHandle)(handle, information);
}

BOOL WINAPI Wrapped_GetFileInformationByHandleEx(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind,
                                                 LPVOID information, DWORD size) {
  if (Fails("GetFileInformationByHandleEx", Target_Of_Handle(handle), CALL_SITE)) {
    return Failed<BOOL>(FALSE, "GetFileInformationByHandleEx");
  }
  return REAL(KERNEL32, GetFileInformationByHandleEx)(handle, kind, information, size);
}

DWORD WINAPI Wrapped_GetFileType(HANDLE handle) {
  if (Fails("GetFileType", Target_Of_Handle(handle), CALL_SITE)) {
    return Failed<DWORD>(FILE_TYPE_UNKNOWN, "GetFileType");
  }
  return REAL(KERNEL32, GetFileType)(handle);
}

DWORD WINAPI Wrapped_GetFileAttributesW(LPCWSTR name) {
  if (Fails("GetFileAttributesW", Narrow(name), CALL_SITE)) {
    return Failed<DWORD>(INVALID_FILE_ATTRIBUTES, "GetFileAttributesW");
  }
  return REAL(KERNEL32, GetFileAttributesW)(name);
}

// The line's storage: its reservation, its commits and its release.
LPVOID WINAPI Wrapped_VirtualAlloc(LPVOID address, SIZE_T size, DWORD kind, DWORD protection) {
  const bool reserve = (kind & MEM_RESERVE) != 0;
  if (Fails("VirtualAlloc", reserve ? "reserve" : "commit", CALL_SITE)) {
    return Failed<LPVOID>(nullptr, "VirtualAlloc");
  }
  void* const region = REAL(KERNEL32, VirtualAlloc)(address, size, kind, protection);
  if (Counting() && reserve && region != nullptr) {
    const Seam_Work work;
    fault_injection::Block_Held(region);
  }
  return region;
}

BOOL WINAPI Wrapped_VirtualFree(LPVOID address, SIZE_T size, DWORD kind) {
  if (Fails("VirtualFree", "release", CALL_SITE)) {
    return Failed<BOOL>(FALSE, "VirtualFree");
  }
  const BOOL freed = REAL(KERNEL32, VirtualFree)(address, size, kind);
  if (Counting() && freed != FALSE && (kind & MEM_RELEASE) != 0) {
    const Seam_Work work;
    fault_injection::Block_Released(address);
  }
  return freed;
}

BOOL WINAPI Wrapped_VirtualProtect(LPVOID address, SIZE_T size, DWORD protection, PDWORD previous) {
  if (Fails("VirtualProtect", "stack-guard", CALL_SITE)) {
    return Failed<BOOL>(FALSE, "VirtualProtect");
  }
  return REAL(KERNEL32, VirtualProtect)(address, size, protection, previous);
}

SIZE_T WINAPI Wrapped_VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION region, SIZE_T size) {
  if (Fails("VirtualQuery", "probe", CALL_SITE)) {
    // What a failed query leaves in the region is not to be read. Here it
    // tells of committed memory that may be read, so that a probe that took
    // the failure for an answer would answer so, whatever its stack held.
    if (region != nullptr && size >= sizeof *region) {
      *region = MEMORY_BASIC_INFORMATION{};
      region->State = MEM_COMMIT;
      region->Protect = PAGE_READWRITE;
    }
    return Failed<SIZE_T>(0, "VirtualQuery");
  }
  return REAL(KERNEL32, VirtualQuery)(address, region, size);
}

int WINAPI Wrapped_MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH text, int length,
                                       LPWSTR wide, int capacity) {
  if (Counting()) {
    const Seam_Work work;
    name_in_hand = text;
  }
  if (Fails("MultiByteToWideChar", Narrow(text), CALL_SITE)) {
    return Failed(0, "MultiByteToWideChar");
  }
  return REAL(KERNEL32, MultiByteToWideChar)(code_page, flags, text, length, wide, capacity);
}

int WINAPI Wrapped_WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH wide, int length,
                                       LPSTR text, int capacity, LPCCH default_char,
                                       LPBOOL used_default) {
  if (Fails("WideCharToMultiByte", name_in_hand, CALL_SITE)) {
    return Failed(0, "WideCharToMultiByte");
  }
  return REAL(KERNEL32, WideCharToMultiByte)(code_page, flags, wide, length, text, capacity,
                                             default_char, used_default);
}

int WINAPI Wrapped_LCMapStringEx(LPCWSTR locale, DWORD flags, LPCWSTR source, int length,
                                 LPWSTR mapped, int capacity, LPNLSVERSIONINFO version,
                                 LPVOID reserved, LPARAM handle) {
  if (Fails("LCMapStringEx", name_in_hand, CALL_SITE)) {
    return Failed(0, "LCMapStringEx");
  }
  return REAL(KERNEL32, LCMapStringEx)(locale, flags, source, length, mapped, capacity, version,
                                       reserved, handle);
}

PVOID WINAPI Wrapped_AddVectoredExceptionHandler(ULONG first, PVECTORED_EXCEPTION_HANDLER handler) {
  if (Fails("AddVectoredExceptionHandler", "fault-handler", CALL_SITE)) {
    return Failed<PVOID>(nullptr, "AddVectoredExceptionHandler");
  }
  return REAL(KERNEL32, AddVectoredExceptionHandler)(first, handler);
}

BOOL WINAPI Wrapped_SetThreadStackGuarantee(PULONG guarantee) {
  if (Fails("SetThreadStackGuarantee", "stack-guarantee", CALL_SITE)) {
    return Failed<BOOL>(FALSE, "SetThreadStackGuarantee");
  }
  return REAL(KERNEL32, SetThreadStackGuarantee)(guarantee);
}

}  // namespace

// The pointers that the program's calls go through.
#define IMPORT(function, wrapper) \
  extern "C" decltype(&::function) const imp_##function asm("__imp_" #function) = wrapper
IMPORT(_wfopen, Wrapped_wfopen);
IMPORT(_wopen, Wrapped_wopen);
IMPORT(_wfdopen, Wrapped_wfdopen);
IMPORT(_chsize_s, Wrapped_chsize_s);
IMPORT(_get_osfhandle, Wrapped_get_osfhandle);
IMPORT(GetFullPathNameW, Wrapped_GetFullPathNameW);
IMPORT(GetFinalPathNameByHandleW, Wrapped_GetFinalPathNameByHandleW);
IMPORT(GetFileInformationByHandle, Wrapped_GetFileInformationByHandle);
IMPORT(GetFileInformationByHandleEx, Wrapped_GetFileInformationByHandleEx);
IMPORT(GetFileType, Wrapped_GetFileType);
IMPORT(GetFileAttributesW, Wrapped_GetFileAttributesW);
IMPORT(VirtualAlloc, Wrapped_VirtualAlloc);
IMPORT(VirtualFree, Wrapped_VirtualFree);
IMPORT(VirtualProtect, Wrapped_VirtualProtect);
IMPORT(VirtualQuery, Wrapped_VirtualQuery);
IMPORT(MultiByteToWideChar, Wrapped_MultiByteToWideChar);
IMPORT(WideCharToMultiByte, Wrapped_WideCharToMultiByte);
IMPORT(LCMapStringEx, Wrapped_LCMapStringEx);
IMPORT(AddVectoredExceptionHandler, Wrapped_AddVectoredExceptionHandler);
IMPORT(SetThreadStackGuarantee, Wrapped_SetThreadStackGuarantee);
