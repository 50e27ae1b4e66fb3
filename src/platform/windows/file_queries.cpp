#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/windows/wide_names.h"

namespace platform {

namespace {

// Windows names a path of at most this many bytes, the NUL included.
constexpr int Full_Name_Limit = MAX_PATH;

}  // namespace

// File names are not case-sensitive here, so the full name is lower-cased:
// two spellings of one file then give the same full name. The full-path
// function already writes every separator as a backslash.
bool Full_Name(const char* name, std::span<char> full) {
  wchar_t wide_name[Wide_Name_Capacity];
  if (!To_Wide(name, wide_name)) return false;
  wchar_t wide_full[MAX_PATH];
  const DWORD length = GetFullPathNameW(wide_name, MAX_PATH, wide_full, nullptr);
  if (length == 0) {
    errno = EINVAL;
    return false;
  }
  if (length >= MAX_PATH) {
    errno = ENAMETOOLONG;
    return false;
  }
  wchar_t lower_full[MAX_PATH];
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide_full, static_cast<int>(length) + 1,
                    lower_full, MAX_PATH, nullptr, nullptr, 0) == 0) {
    errno = EINVAL;
    return false;
  }
  const int room = full.size() < Full_Name_Limit ? static_cast<int>(full.size()) : Full_Name_Limit;
  if (WideCharToMultiByte(CP_UTF8, 0, lower_full, -1, full.data(), room, nullptr, nullptr) == 0) {
    errno = ENAMETOOLONG;
    return false;
  }
  return true;
}

bool Is_Regular_File(int descriptor) {
  struct _stat64 status;
  return _fstat64(descriptor, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

}  // namespace platform
