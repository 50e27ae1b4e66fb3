// Stream calls whose behaviour differs on Linux.
#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace platform {

namespace {

// As the stream library's "w" opens it, only without the truncation.
std::FILE* Open_For_Writing(const char* name) {
  const int descriptor = open(name, O_WRONLY | O_CREAT, 0666);
  if (descriptor < 0) return nullptr;
  std::FILE* stream = fdopen(descriptor, "w");
  if (stream == nullptr) {
    const int error_number = errno;
    close(descriptor);
    errno = error_number;
  }
  return stream;
}

}  // namespace

// POSIX streams make no difference between text and binary.
std::FILE* Open_Stream(const char* name, Direction direction) {
  std::FILE* stream =
      direction == Direction::Write ? Open_For_Writing(name) : std::fopen(name, "r");
  if (stream != nullptr) Use_From_One_Thread(stream);
  return stream;
}

bool Empty_File(std::FILE* stream) {
  return ftruncate(fileno(stream), 0) == 0;
}

// glibc lets the caller take over a stream's locking, and then acquires no lock
// at all on it, so nothing can wait there.
void Use_From_One_Thread(std::FILE* stream) {
  __fsetlocking(stream, FSETLOCKING_BYCALLER);
}

const char* Error_Text(int error_number) {
  // strerror invents "Unknown error N" for numbers it does not know.
  if (strerrorname_np(error_number) == nullptr) return nullptr;
  return std::strerror(error_number);
}

}  // namespace platform
