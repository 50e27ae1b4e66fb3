#include <windows.h>

#include "platform/platform.h"

namespace platform {

bool Is_Readable(std::uintptr_t address) {
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(reinterpret_cast<const void*>(address), &region, sizeof region) == 0) {
    return false;
  }
  constexpr DWORD Readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                             PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  // A guard page faults on its first access, however it may be accessed after.
  return region.State == MEM_COMMIT && (region.Protect & Readable) != 0 &&
         (region.Protect & PAGE_GUARD) == 0;
}

}  // namespace platform
