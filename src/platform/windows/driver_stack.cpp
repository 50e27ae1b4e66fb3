// The main thread's stack is reserved at link time, large enough for the
// program; the body runs on it directly.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

std::variant<int, Set_Up_Failure> Run_On_Stack(std::size_t size, int (*body)()) {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  if (high - low < size) return Set_Up_Failure{.no_memory = true};
  return body();
}

}  // namespace platform
