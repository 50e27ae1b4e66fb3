#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/platform.h"

namespace platform {

namespace {

bool Copy_Terminated(std::string_view text, std::span<char> into) {
  if (text.size() >= into.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(into.data(), text.data(), text.size());
  into[text.size()] = '\0';
  return true;
}

}  // namespace

// The full name is formed lexically: links are not resolved, and a
// relative name is put behind the current directory. When the current
// directory has no path (it was removed), the name stays as given and the
// open itself decides what becomes of it.
bool Full_Name(const char* name, std::span<char> full) {
  const std::string_view given(name);
  if (given.starts_with('/') || getcwd(full.data(), full.size()) == nullptr) {
    return Copy_Terminated(given, full);
  }
  std::string_view directory(full.data());
  const std::size_t separator = directory.ends_with('/') ? 0 : 1;
  if (directory.size() + separator + given.size() >= full.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  char* end = full.data() + directory.size();
  if (separator != 0) *end++ = '/';
  std::memcpy(end, given.data(), given.size());
  end[given.size()] = '\0';
  return true;
}

bool Is_Regular_File(int descriptor) {
  struct stat status;
  return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace platform
