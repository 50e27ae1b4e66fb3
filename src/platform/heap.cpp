/*
 * Passes heap requests straight to the C allocator; its null on failure reaches the caller.
 */
#include <cstdlib>

#include "platform/platform.h"

namespace platform {

void* Allocate(std::size_t size) {
  return std::malloc(size);
}

void* Reallocate(void* block, std::size_t size) {
  return std::realloc(block, size);
}

void Release(void* block) {
  std::free(block);
}

}  // namespace platform
