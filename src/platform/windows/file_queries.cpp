#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/windows/wide_names.h"

namespace platform {

// File names are not case-sensitive here, so the full name is lower-cased:
// two spellings of one file then give the same full name. The full-path
// function already writes every separator as a backslash.
char* Full_Name(const char* name) {
  wchar_t wide_name[Wide_Name_Capacity];
  if (!To_Wide(name, wide_name)) return nullptr;
  wchar_t wide_full[MAX_PATH];
  const DWORD length = GetFullPathNameW(wide_name, MAX_PATH, wide_full, nullptr);
  if (length == 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (length >= MAX_PATH) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  wchar_t lower_full[MAX_PATH];
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide_full, static_cast<int>(length) + 1,
                    lower_full, MAX_PATH, nullptr, nullptr, 0) == 0) {
    errno = EINVAL;
    return nullptr;
  }
  // Windows names a path of at most MAX_PATH bytes, the NUL included.
  char full[MAX_PATH];
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, lower_full, -1, full, MAX_PATH, nullptr, nullptr);
  if (size == 0) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  auto* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
  if (copy == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  std::memcpy(copy, full, static_cast<std::size_t>(size));
  return copy;
}

// Only a file on a disk has an identity; a device, a pipe or the console is
// told by the type of its handle.
File_Status Query_File(std::FILE* stream) {
  File_Status result;
  auto* const handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (handle == INVALID_HANDLE_VALUE) {
    result.error_number = EBADF;
    return result;
  }
  SetLastError(ERROR_SUCCESS);
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != ERROR_SUCCESS) {
    result.error_number = EIO;
    return result;
  }
  if (type != FILE_TYPE_DISK) return result;
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(handle, &information) != 0) {
    const bool directory = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    result.kind = directory ? File_Kind::Directory : File_Kind::Regular;
    result.is_empty = information.nFileSizeHigh == 0 && information.nFileSizeLow == 0;
    result.identity = File_Identity{
        information.dwVolumeSerialNumber,
        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
    return result;
  }
  // wine gives a handle that the process inherited (standard output sent
  // to a file, say) no volume, and then fails the query above; the file's
  // id still tells it, and its low half is the file index.
  FILE_ID_INFO id_information;
  FILE_STANDARD_INFO standard_information;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id_information, sizeof id_information) ==
          0 ||
      GetFileInformationByHandleEx(handle, FileStandardInfo, &standard_information,
                                   sizeof standard_information) == 0) {
    result.error_number = EIO;
    return result;
  }
  std::uint64_t index = 0;
  std::memcpy(&index, id_information.FileId.Identifier, sizeof index);
  result.kind = standard_information.Directory ? File_Kind::Directory : File_Kind::Regular;
  result.is_empty = standard_information.EndOfFile.QuadPart == 0;
  result.identity = File_Identity{id_information.VolumeSerialNumber, index};
  return result;
}

}  // namespace platform
