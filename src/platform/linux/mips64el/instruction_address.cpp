// The processor's fault context is read here; every other part of the
// fault handler is the generic side's.
#include "platform/linux/processor.h"

namespace platform {

std::optional<std::uintptr_t> Instruction_Address(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.pc);
}

}  // namespace platform
