// The generic side does not decode the faulting instruction: a privileged
// one is known only where the kernel reports it so (ILL_PRVOPC), and the
// handler takes that code itself.
#include "platform/linux/processor.h"

namespace platform {

bool Is_Privileged_Instruction_Fault(int, const siginfo_t&, const ucontext_t&) {
  return false;
}

}  // namespace platform
