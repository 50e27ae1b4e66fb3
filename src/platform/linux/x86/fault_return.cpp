// x86 reports a fault with the address of the faulting instruction, and
// returns to it; only a trap (single step, int3) stops behind it.
#include "platform/linux/processor.h"

namespace platform {

bool Returns_To_The_Faulting_Instruction() {
  return true;
}

}  // namespace platform
