// Stream calls whose behaviour differs on Windows.
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/windows/wide_names.h"

namespace platform {

namespace {

constexpr int Wide_Mode_Capacity = 8;

bool Is_Directory(const wchar_t* name) {
  const DWORD attributes = GetFileAttributesW(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// The letter that selects the stream library's CR LF and Ctrl-Z translation.
const char* Text_Mode_Suffix() {
  return "t";
}

std::FILE* Open_Stream(const char* name, const char* mode, std::optional<bool>& is_regular_file) {
  wchar_t wide_name[Wide_Name_Capacity];
  wchar_t wide_mode[Wide_Mode_Capacity];
  if (!To_Wide(name, wide_name) || !To_Wide(mode, wide_mode)) return nullptr;
  std::FILE* stream = _wfopen(wide_name, wide_mode);
  if (stream == nullptr) {
    // The stream library says "permission denied" or even "no such file"
    // for a directory; every platform reports it as what it is.
    if (Is_Directory(wide_name)) errno = EISDIR;
    return nullptr;
  }
  struct _stat64 status;
  if (_fstat64(_fileno(stream), &status) != 0) {
    is_regular_file.reset();
  } else {
    is_regular_file = (status.st_mode & _S_IFMT) == _S_IFREG;
  }
  return stream;
}

// The buffer is written out before the close, so that a write that fails
// there is reported whatever the C runtime's fclose makes of a failed
// flush: wine's, for one, closes such a stream and says it went well.
int Close_Stream(std::FILE* stream) {
  const bool flushed = std::fflush(stream) == 0;
  const int flush_error = errno;
  const int closed = std::fclose(stream);
  if (flushed) return closed;
  errno = flush_error;
  return EOF;
}

// The Windows stream library has no switch that hands a stream's locking to
// its caller: each call keeps taking the stream's lock, which costs little
// while no other thread contends for it.
void Use_From_One_Thread(std::FILE*) {}

const char* Error_Text(int error_number) {
  if (error_number < 0 || error_number >= _sys_nerr) return nullptr;
  // The numbers that the table leaves unused get the text of those beyond
  // it. strerror fills one buffer, so that text is copied first.
  char unknown[80];
  std::strncpy(unknown, std::strerror(_sys_nerr), sizeof unknown - 1);
  unknown[sizeof unknown - 1] = '\0';
  const char* text = std::strerror(error_number);
  return std::strcmp(text, unknown) == 0 ? nullptr : text;
}

}  // namespace platform
