// A call pushes its return address, so on entry to the called code the
// stack pointer points at it; it is as wide as a pointer in either mode.
#include <array>
#include <cstring>

#include "platform/linux/memory_probe.h"
#include "platform/linux/processor.h"
#include "platform/linux/x86/fault_state.h"

namespace platform {

std::optional<std::uintptr_t> Instruction_Address(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[x86::Instruction_Pointer_Slot]);
}

bool Step_Back_To_The_Call(ucontext_t& context) {
  const auto stack_pointer =
      static_cast<std::uintptr_t>(context.uc_mcontext.gregs[x86::Stack_Pointer_Slot]);
  std::array<unsigned char, sizeof(std::uintptr_t)> bytes;
  if (Copy_Readable(stack_pointer, bytes) != bytes.size()) return false;
  std::uintptr_t return_address;
  std::memcpy(&return_address, bytes.data(), sizeof return_address);
  const std::uintptr_t inside_the_call = return_address - 1;
  const std::uintptr_t stack_before_the_call = stack_pointer + sizeof return_address;
  context.uc_mcontext.gregs[x86::Instruction_Pointer_Slot] = static_cast<greg_t>(inside_the_call);
  context.uc_mcontext.gregs[x86::Stack_Pointer_Slot] = static_cast<greg_t>(stack_before_the_call);
  return true;
}

}  // namespace platform
