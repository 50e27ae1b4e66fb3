#include "platform/windows/wide_names.h"

#include <windows.h>

#include <cerrno>

namespace platform {

bool To_Wide(const char* text, std::span<wchar_t> wide) {
  // A name that is not UTF-8 is refused rather than opened under the
  // replacement characters, which would name another file.
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data(),
                          static_cast<int>(wide.size())) != 0) {
    return true;
  }
  errno = GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : EILSEQ;
  return false;
}

}  // namespace platform
