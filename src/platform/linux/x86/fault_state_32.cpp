// 32-bit code: eight general registers of 32 bits, and segments that Linux
// gives a base only through a thread-local descriptor, which get_thread_area
// returns for the selector that the segment register holds.
#include <asm/ldt.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/linux/x86/fault_state.h"

namespace platform::x86 {

namespace {

constexpr std::array<int, 8> Register_Slots = {
    REG_EAX, REG_ECX, REG_EDX, REG_EBX, REG_ESP, REG_EBP, REG_ESI, REG_EDI,
};

std::uint64_t Register(const ucontext_t& context, int slot) {
  return static_cast<std::uint32_t>(context.uc_mcontext.gregs[slot]);
}

std::optional<std::uint64_t> Segment_Base(std::uint64_t selector) {
  // The null selectors, and one into the local table, name no thread-local
  // descriptor.
  constexpr std::uint64_t Local_Table = 4;
  if ((selector & 0xFFFF) < 4 || (selector & Local_Table) != 0) return std::nullopt;
  user_desc descriptor{};
  descriptor.entry_number = static_cast<unsigned>((selector & 0xFFFF) >> 3);
  if (syscall(SYS_get_thread_area, &descriptor) != 0) return std::nullopt;
  return descriptor.base_addr;
}

}  // namespace

const int Instruction_Pointer_Slot = REG_EIP;

Fault_State State_Of(const ucontext_t& context) {
  Fault_State state;
  state.mode = Mode::Bits_32;
  state.instruction = static_cast<std::uintptr_t>(Register(context, Instruction_Pointer_Slot));
  for (std::size_t number = 0; number < Register_Slots.size(); ++number) {
    state.registers[number] = Register(context, Register_Slots[number]);
  }
  return state;
}

void Add_Segment_Bases(Fault_State& state, const ucontext_t& context) {
  state.fs_base = Segment_Base(Register(context, REG_FS));
  state.gs_base = Segment_Base(Register(context, REG_GS));
}

}  // namespace platform::x86
