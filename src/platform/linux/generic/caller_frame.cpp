// The generic side cannot read a processor's fault context, so it knows
// neither the faulting instruction's address nor the call that led there;
// the unwinder is left to find its way from the fault.
#include "platform/linux/processor.h"

namespace platform {

std::optional<std::uintptr_t> Instruction_Address(const ucontext_t&) {
  return std::nullopt;
}

bool Step_Back_To_The_Call(ucontext_t&) {
  return false;
}

}  // namespace platform
