// The faults that riscv64 instructions raise, and the division that does
// not fault there. Each instruction is written out where the compiler could
// otherwise choose another one; none of them touches the stack, except
// where losing it is the point.
#include <climits>
#include <cstdint>

#include "faulting_code.h"

namespace frame_driver {

namespace {

// A load-reserved must be aligned, whatever ordinary loads may do.
__attribute__((noinline)) int Misaligned_Reserved_Load() {
  alignas(8) static const unsigned char bytes[16] = {};
  std::int32_t loaded;
  asm volatile("lr.w %0, (%1)" : "=r"(loaded) : "r"(bytes + 1) : "memory");
  return loaded;
}

// The status register of the machine level.
__attribute__((noinline)) void Machine_Register_Read() {
  std::uint64_t value;
  asm volatile("csrr %0, mstatus" : "=r"(value));
}

__attribute__((noinline)) void Illegal_Instruction() {
  asm volatile(".word 0");
}

__attribute__((noinline)) void Breakpoint() {
  asm volatile("ebreak");
}

// The one division whose quotient does not fit; riscv64 yields the dividend.
__attribute__((noinline)) int Overflowing_Division() {
  std::int32_t quotient;
  asm volatile("divw %0, %1, %2" : "=r"(quotient) : "r"(INT_MIN), "r"(-1));
  return quotient;
}

}  // namespace

__attribute__((noinline)) void Fault_With_The_Stack_Lost() {
  asm volatile("mv sp, %0; mv s0, %0; li t0, 0; lw t0, 0(t0)"
               :
               : "r"(Unreadable_Stack())
               : "t0", "memory");
  __builtin_unreachable();
}

namespace {

const Driver Drivers[] = {
    {"misaligned_load", [] { Misaligned_Reserved_Load(); }},
    {"machine_register_read", Machine_Register_Read},
    {"illegal_instruction", Illegal_Instruction},
    {"breakpoint", Breakpoint},
    {"overflowing_division", [] { Overflowing_Division(); }},
};

}  // namespace

std::span<const Driver> Processor_Fault_Drivers() {
  return Drivers;
}

}  // namespace frame_driver
