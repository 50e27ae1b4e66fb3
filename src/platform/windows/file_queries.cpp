#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>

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

// The full path that the system forms, in a buffer as large as the system says
// it needs; returns its length without the NUL, or 0 with errno set.
DWORD Full_Path(const wchar_t* name, Block<wchar_t>& full) {
  DWORD capacity = 0;
  for (;;) {
    const DWORD length = GetFullPathNameW(name, capacity, full.get(), nullptr);
    if (length == 0) {
      errno = EINVAL;
      return 0;
    }
    if (length < capacity) return length;
    // Buffer too small: length is the size needed, the NUL included.
    capacity = length;
    full = Allocate<wchar_t>(capacity);
    if (full == nullptr) return 0;
  }
}

// FNV-1a over the bytes given, so that what distinguishes files fits the
// numbers of an identity.
class Digest {
 public:
  template <typename Value>
  void Add(const Value& value) {
    Add_Bytes(&value, sizeof value);
  }
  void Add_Bytes(const void* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size; ++at) {
      value_ = (value_ ^ static_cast<const unsigned char*>(bytes)[at]) * 0x100000001b3;
    }
  }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325;
};

// The handle's final path in the form flags asks for, in a buffer as large as
// it needs; returns its length without the NUL, 0 when the system reports none,
// or empty when the buffer cannot be allocated.
std::optional<DWORD> Final_Path(HANDLE handle, DWORD flags, Block<wchar_t>& path) {
  DWORD capacity = 0;
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(handle, path.get(), capacity, flags);
    if (length == 0) return 0;
    if (length < capacity) return length;
    // Buffer too small: length is the size needed, the NUL included.
    capacity = length;
    path = Allocate<wchar_t>(capacity);
    if (path == nullptr) return std::nullopt;
  }
}

// The volume that the file lies on, from its serial number and the root that
// its final path runs through, the path without the part inside the volume:
// under wine every Unix file system of a drive has the drive's serial number,
// or none, but a root of its own. 0 when no root is reported: wine has no path
// for a handle that the process inherited. Empty when the heap cannot allocate
// the paths: a volume distinguished by no root would take two files of one
// index on two file systems for one.
std::optional<std::uint64_t> Volume_Of(HANDLE handle, DWORD serial) {
  Block<wchar_t> whole;
  Block<wchar_t> inside;
  const std::optional<DWORD> whole_length =
      Final_Path(handle, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS, whole);
  if (!whole_length) return std::nullopt;
  const std::optional<DWORD> inside_length =
      Final_Path(handle, FILE_NAME_NORMALIZED | VOLUME_NAME_NONE, inside);
  if (!inside_length) return std::nullopt;
  if (*whole_length == 0 || *inside_length == 0 || *inside_length > *whole_length) return 0;
  const DWORD root_length = *whole_length - *inside_length;
  if (std::wmemcmp(whole.get() + root_length, inside.get(), *inside_length) != 0) return 0;
  Digest digest;
  digest.Add(serial);
  digest.Add_Bytes(whole.get(), root_length * sizeof(wchar_t));
  return digest.Value() == 0 ? 1 : digest.Value();
}

// Access times are left out: a read changes them.
std::uint64_t Stamp_Of(const FILE_BASIC_INFO& times, std::uint64_t size) {
  Digest digest;
  digest.Add(times.CreationTime.QuadPart);
  digest.Add(times.LastWriteTime.QuadPart);
  digest.Add(times.ChangeTime.QuadPart);
  digest.Add(size);
  return digest.Value();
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
// distinguished by the type of its handle.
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
  FILE_BASIC_INFO times;
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times) == 0) {
    result.error_number = EIO;
    return result;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(handle, &information) != 0) {
    const bool directory = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    result.kind = directory ? File_Kind::Directory : File_Kind::Regular;
    const std::uint64_t size =
        (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    result.is_empty = size == 0;
    const std::optional<std::uint64_t> volume = Volume_Of(handle, information.dwVolumeSerialNumber);
    if (!volume) {
      result.error_number = ENOMEM;
      return result;
    }
    result.identity = File_Identity{
        *volume, (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow,
        Stamp_Of(times, size)};
    return result;
  }
  // wine gives a handle that the process inherited (standard output sent to a
  // file, say) no volume, and then fails the query above; the file's id still
  // identifies it, and its low half is the file index. The serial number is
  // truncated to the half that the query above returns.
  FILE_ID_INFO id_information;
  FILE_STANDARD_INFO sizes;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id_information, sizeof id_information) ==
          0 ||
      GetFileInformationByHandleEx(handle, FileStandardInfo, &sizes, sizeof sizes) == 0) {
    result.error_number = EIO;
    return result;
  }
  std::uint64_t index = 0;
  std::memcpy(&index, id_information.FileId.Identifier, sizeof index);
  result.kind = sizes.Directory ? File_Kind::Directory : File_Kind::Regular;
  result.is_empty = sizes.EndOfFile.QuadPart == 0;
  const std::optional<std::uint64_t> volume =
      Volume_Of(handle, static_cast<DWORD>(id_information.VolumeSerialNumber));
  if (!volume) {
    result.error_number = ENOMEM;
    return result;
  }
  result.identity = File_Identity{
      *volume, index, Stamp_Of(times, static_cast<std::uint64_t>(sizes.EndOfFile.QuadPart))};
  return result;
}

}  // namespace platform
