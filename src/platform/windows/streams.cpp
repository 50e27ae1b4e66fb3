// Stream calls whose behaviour differs on Windows.
#include <fcntl.h>
#include <io.h>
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

bool Is_Directory(const wchar_t* name) {
  const DWORD attributes = GetFileAttributesW(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// As the stream library's "wt" opens it, only without the truncation.
std::FILE* Open_For_Writing(const wchar_t* name) {
  const int descriptor = _wopen(name, _O_WRONLY | _O_CREAT | _O_TEXT, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return nullptr;
  std::FILE* stream = _wfdopen(descriptor, L"wt");
  if (stream == nullptr) {
    const int error_number = errno;
    _close(descriptor);
    errno = error_number;
  }
  return stream;
}

}  // namespace

// "t" selects the stream library's CR LF and Ctrl-Z translation.
std::FILE* Open_Stream(const char* name, Direction direction) {
  wchar_t wide_name[Wide_Name_Capacity];
  if (!To_Wide(name, wide_name)) return nullptr;
  std::FILE* stream =
      direction == Direction::Write ? Open_For_Writing(wide_name) : _wfopen(wide_name, L"rt");
  // The stream library says "permission denied" or even "no such file" for
  // a directory; every platform reports it as what it is.
  if (stream == nullptr && Is_Directory(wide_name)) errno = EISDIR;
  return stream;
}

bool Empty_File(std::FILE* stream) {
  const errno_t error_number = _chsize_s(_fileno(stream), 0);
  if (error_number == 0) return true;
  errno = error_number;
  return false;
}

// The Windows stream library has no switch that passes a stream's locking to
// its caller: each call still acquires the stream's lock, which costs little
// while no other thread contends for it, and which the thread that holds it may
// acquire again, so a fault handler's call does not wait for it.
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
