#include <cstdlib>

#include "platform/platform.h"

namespace platform {

// The C library's heap grows a large block by remapping its pages, without
// a copy, and pages not yet written are never touched.
char* Grow_Block(char* block, std::size_t size, std::size_t /*most*/) {
  return static_cast<char*>(std::realloc(block, size));
}

void Release_Block(char* block) {
  std::free(block);
}

}  // namespace platform
