// What the x86 decoders read of a fault. The processor runs 32-bit code and
// 64-bit code alike but for the REX prefixes, the width of the registers and of
// addresses, and the address forms; one decoder reads both, given the mode. A
// file per mode (fault_state_32.cpp, fault_state_64.cpp), which the build
// picks, reads the state from the fault's context.
#pragma once

#include <ucontext.h>

#include <array>
#include <cstdint>
#include <optional>

namespace platform::x86 {

enum class Mode { Bits_32, Bits_64 };

struct Fault_State {
  Mode mode = Mode::Bits_64;
  std::uintptr_t instruction = 0;
  // The general registers in the order of their encoding; 32-bit code has
  // the first eight.
  std::array<std::uint64_t, 16> registers{};
  // The bases of the fs and gs segments, where the system reports them.
  std::optional<std::uint64_t> fs_base = std::nullopt;
  std::optional<std::uint64_t> gs_base = std::nullopt;
};

// Whether the division that faulted has a divisor other than zero; false
// when the divisor cannot be read.
bool Has_Nonzero_Divisor(const Fault_State& state);

// Whether the instruction at address is one that only the kernel may run.
bool Is_Privileged(std::uintptr_t address, Mode mode);

// Where a fault's context holds the instruction pointer.
extern const int Instruction_Pointer_Slot;

// The mode, the instruction and the registers of a fault.
Fault_State State_Of(const ucontext_t& context);
// The segment bases too, which take a system call each.
void Add_Segment_Bases(Fault_State& state, const ucontext_t& context);

}  // namespace platform::x86
