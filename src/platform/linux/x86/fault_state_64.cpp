// 64-bit code: sixteen general registers, and the fs and gs bases that
// arch_prctl returns.
#include <asm/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/linux/x86/fault_state.h"

namespace platform::x86 {

namespace {

constexpr std::array<int, 16> Register_Slots = {
    REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
    REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15,
};

std::optional<std::uint64_t> Segment_Base(int request) {
  unsigned long base = 0;
  if (syscall(SYS_arch_prctl, request, &base) != 0) return std::nullopt;
  return base;
}

}  // namespace

const int Instruction_Pointer_Slot = REG_RIP;

// Leaves both segment bases empty, so a divisor behind an fs or gs prefix counts as unreadable
// until Add_Segment_Bases has run.
Fault_State State_Of(const ucontext_t& context) {
  Fault_State state;
  state.mode = Mode::Bits_64;
  state.instruction =
      static_cast<std::uintptr_t>(context.uc_mcontext.gregs[Instruction_Pointer_Slot]);
  for (std::size_t number = 0; number < Register_Slots.size(); ++number) {
    state.registers[number] =
        static_cast<std::uint64_t>(context.uc_mcontext.gregs[Register_Slots[number]]);
  }
  return state;
}

// The context goes unused because arch_prctl answers for the calling thread, so this must run on
// the thread that faulted.
void Add_Segment_Bases(Fault_State& state, const ucontext_t&) {
  state.fs_base = Segment_Base(ARCH_GET_FS);
  state.gs_base = Segment_Base(ARCH_GET_GS);
}

}  // namespace platform::x86
