// A call leaves its return address in r14 and the stack as it was. The
// processor's fault context is read here; every other part of the fault
// handler is the generic side's.
#include "platform/linux/processor.h"

namespace platform {

namespace {

constexpr int Return_Register = 14;

}  // namespace

std::optional<std::uintptr_t> Instruction_Address(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.psw.addr);
}

bool Step_Back_To_The_Call(ucontext_t& context) {
  context.uc_mcontext.psw.addr = context.uc_mcontext.gregs[Return_Register] - 1;
  return true;
}

}  // namespace platform
