// A call leaves its return address in the link register and the stack as it
// was.
#include "platform/linux/processor.h"

namespace platform {

namespace {

constexpr int Link_Register = 30;

}  // namespace

std::optional<std::uintptr_t> Instruction_Address(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.pc);
}

bool Step_Back_To_The_Call(ucontext_t& context) {
  context.uc_mcontext.pc = context.uc_mcontext.regs[Link_Register] - 1;
  return true;
}

}  // namespace platform
