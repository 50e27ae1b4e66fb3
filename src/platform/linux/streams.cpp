// Stream calls whose behaviour differs on Linux.
#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace platform {

// POSIX streams make no difference between text and binary.
const char* Text_Mode_Suffix() {
  return "";
}

namespace {

// As the stream library's "w" opens it, only without the truncation.
std::FILE* Open_For_Writing(const char* name, const char* mode) {
  const int descriptor = open(name, O_WRONLY | O_CREAT, 0666);
  if (descriptor < 0) return nullptr;
  std::FILE* stream = fdopen(descriptor, mode);
  if (stream == nullptr) {
    const int error_number = errno;
    close(descriptor);
    errno = error_number;
  }
  return stream;
}

}  // namespace

std::FILE* Open_Stream(const char* name, const char* mode) {
  std::FILE* stream = mode[0] == 'w' ? Open_For_Writing(name, mode) : std::fopen(name, mode);
  if (stream != nullptr) Use_From_One_Thread(stream);
  return stream;
}

bool Empty_File(std::FILE* stream) {
  return ftruncate(fileno(stream), 0) == 0;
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
