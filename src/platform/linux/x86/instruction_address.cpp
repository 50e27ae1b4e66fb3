/*
 * Reads the saved instruction pointer through a slot constant, which keeps this code independent
 * of register width.
 */
#include "platform/linux/processor.h"
#include "platform/linux/x86/fault_state.h"

namespace platform {

std::optional<std::uintptr_t> Instruction_Address(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[x86::Instruction_Pointer_Slot]);
}

}  // namespace platform
