// The main thread's stack is reserved at link time, large enough for the
// program; the body runs on it directly.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

std::optional<int> Run_On_Stack(std::size_t size, int (*body)()) {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  if (high - low < size) return std::nullopt;
  return body();
}

}  // namespace platform
