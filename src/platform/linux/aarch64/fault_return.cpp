// aarch64 reports a fault with the address of the faulting instruction, and
// returns to it.
#include "platform/linux/processor.h"

namespace platform {

bool Returns_To_The_Faulting_Instruction() {
  return true;
}

}  // namespace platform
