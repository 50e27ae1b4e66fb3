// Stream calls whose behaviour differs on POSIX systems.
#include <stdio_ext.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace platform {

// POSIX streams make no difference between text and binary.
const char* Text_Mode_Suffix() {
  return "";
}

std::FILE* Open_Stream(const char* name, const char* mode, std::optional<bool>& is_regular_file) {
  std::FILE* stream = std::fopen(name, mode);
  if (stream == nullptr) return nullptr;
  Use_From_One_Thread(stream);
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) {
    is_regular_file.reset();
    return stream;
  }
  // A directory opens for reading here, but elsewhere it cannot be opened
  // as a file at all; refuse it the same way on every platform.
  if (S_ISDIR(status.st_mode)) {
    std::fclose(stream);
    errno = EISDIR;
    return nullptr;
  }
  is_regular_file = S_ISREG(status.st_mode);
  return stream;
}

int Close_Stream(std::FILE* stream) {
  return std::fclose(stream);
}

void Use_From_One_Thread(std::FILE* stream) {
  __fsetlocking(stream, FSETLOCKING_BYCALLER);
}

const char* Error_Text(int error_number) {
  // strerror invents "Unknown error N" for numbers it does not know.
  if (strerrorname_np(error_number) == nullptr) return nullptr;
  return std::strerror(error_number);
}

}  // namespace platform
