// The alignment check is the AC flag of the flags register, which user code
// may set. The flags are pushed and popped at the width of the mode, which
// the width of a pointer gives.
#include <cstdint>

#include "platform/linux/processor.h"

namespace platform {

void Turn_Off_Alignment_Checking() {
  std::uintptr_t flags;
  asm volatile("pushf; pop %0; and %1, %0; push %0; popf"
               : "=&r"(flags)
               : "r"(~std::uintptr_t{0x40000})
               : "memory", "cc");
}

}  // namespace platform
