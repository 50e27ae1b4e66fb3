#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/platform.h"

namespace platform {

namespace {

char* Joined(std::string_view directory, std::string_view name) {
  const bool separator = !directory.empty() && !directory.ends_with('/');
  const std::size_t length = directory.size() + (separator ? 1 : 0) + name.size();
  auto* joined = static_cast<char*>(std::malloc(length + 1));
  if (joined == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  char* end = joined;
  std::memcpy(end, directory.data(), directory.size());
  end += directory.size();
  if (separator) *end++ = '/';
  std::memcpy(end, name.data(), name.size());
  end[name.size()] = '\0';
  return joined;
}

}  // namespace

// The full name is formed lexically: links are not resolved, and a relative
// name is appended to the current directory's path, however long it is. When
// the current directory has no path (it was removed), the name stays as given
// and the open itself decides what becomes of it.
char* Full_Name(const char* name) {
  const std::string_view given(name);
  if (given.starts_with('/')) return Joined("", given);
  char* directory = getcwd(nullptr, 0);
  if (directory == nullptr) return Joined("", given);
  char* full = Joined(directory, given);
  std::free(directory);
  return full;
}

File_Status Query_File(std::FILE* stream) {
  File_Status result;
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) {
    result.error_number = errno;
    return result;
  }
  result.kind = S_ISREG(status.st_mode)    ? File_Kind::Regular
                : S_ISDIR(status.st_mode)  ? File_Kind::Directory
                : S_ISFIFO(status.st_mode) ? File_Kind::Pipe
                                           : File_Kind::Other;
  result.is_empty = status.st_size == 0;
  result.identity = File_Identity{static_cast<std::uint64_t>(status.st_dev),
                                  static_cast<std::uint64_t>(status.st_ino)};
  return result;
}

}  // namespace platform
