// The alignment check is the AC flag of the flags register, which user code
// may set.
#include "platform/linux/processor.h"

namespace platform {

void Turn_Off_Alignment_Checking() {
  asm volatile("pushfq; andq $~0x40000, (%%rsp); popfq" ::: "memory", "cc");
}

}  // namespace platform
