#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/platform.h"
#include "platform/windows/wide_names.h"

namespace platform {

namespace {

struct Free_Block {
  void operator()(void* block) const { std::free(block); }
};
template <typename Unit>
using Block = std::unique_ptr<Unit[], Free_Block>;

template <typename Unit>
Block<Unit> Allocate(std::size_t count) {
  Block<Unit> block(static_cast<Unit*>(std::malloc(count * sizeof(Unit))));
  if (block == nullptr) errno = ENOMEM;
  return block;
}

// The full path that the system forms, in as much room as it says it takes;
// its length without the NUL, or 0 with errno set.
DWORD Full_Path(const wchar_t* name, Block<wchar_t>& full) {
  DWORD room = 0;
  for (;;) {
    const DWORD length = GetFullPathNameW(name, room, full.get(), nullptr);
    if (length == 0) {
      errno = EINVAL;
      return 0;
    }
    if (length < room) return length;
    // Too little room: length is the room needed, the NUL included.
    room = length;
    full = Allocate<wchar_t>(room);
    if (full == nullptr) return 0;
  }
}

}  // namespace

// File names are not case-sensitive here, so the full name is lower-cased:
// two spellings of one file then give the same full name. The full-path
// function already writes every separator as a backslash. A full name may
// be longer than the name as given allows: the current folder's path
// counts in UTF-16 units, and a UTF-8 name takes up to three bytes for one.
char* Full_Name(const char* name) {
  wchar_t wide_name[Wide_Name_Capacity];
  if (!To_Wide(name, wide_name)) return nullptr;
  Block<wchar_t> wide_full;
  const DWORD length = Full_Path(wide_name, wide_full);
  if (length == 0) return nullptr;
  const int units = static_cast<int>(length) + 1;
  Block<wchar_t> lower_full = Allocate<wchar_t>(static_cast<std::size_t>(units));
  if (lower_full == nullptr) return nullptr;
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide_full.get(), units,
                    lower_full.get(), units, nullptr, nullptr, 0) == 0) {
    errno = EINVAL;
    return nullptr;
  }
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, lower_full.get(), units, nullptr, 0, nullptr, nullptr);
  if (size == 0) {
    errno = EILSEQ;
    return nullptr;
  }
  Block<char> full = Allocate<char>(static_cast<std::size_t>(size));
  if (full == nullptr) return nullptr;
  if (WideCharToMultiByte(CP_UTF8, 0, lower_full.get(), units, full.get(), size, nullptr,
                          nullptr) == 0) {
    errno = EILSEQ;
    return nullptr;
  }
  return full.release();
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
  if (type == FILE_TYPE_PIPE) result.kind = File_Kind::Pipe;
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
