#include <windows.h>

#include <cerrno>

#include "platform/platform.h"

namespace platform {

// The C library's realloc of a large block copies it into a new one while the
// old is still allocated, which takes twice the memory of a long line. So the
// address space for the largest size is reserved once, and memory is committed
// as the block grows; a page counts only once it is written.
char* Grow_Block(char* block, std::size_t size, std::size_t most) {
  char* const grown =
      block != nullptr
          ? block
          : static_cast<char*>(VirtualAlloc(nullptr, most, MEM_RESERVE, PAGE_NOACCESS));
  // Committing pages that are committed already leaves them as they are.
  if (grown == nullptr || VirtualAlloc(grown, size, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    if (block == nullptr && grown != nullptr) VirtualFree(grown, 0, MEM_RELEASE);
    errno = ENOMEM;
    return nullptr;
  }
  return grown;
}

void Release_Block(char* block) {
  VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace platform
