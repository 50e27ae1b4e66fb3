// The faults that mips64el instructions raise, and the division that does
// not fault there. Each instruction is written out where the compiler could
// otherwise choose another one; none of them touches the stack, except
// where losing it is the point.
#include <climits>
#include <cstdint>

#include "faulting_code.h"

namespace frame_driver {

namespace {

// A load-linked must be aligned: the kernel fixes up misaligned ordinary
// loads, not this one.
__attribute__((noinline)) int Misaligned_Linked_Load() {
  alignas(8) static const unsigned char bytes[16] = {};
  std::int32_t loaded;
  asm volatile("ll %0, 0(%1)" : "=r"(loaded) : "r"(bytes + 1) : "memory");
  return loaded;
}

// The status register of coprocessor 0, the kernel's.
__attribute__((noinline)) void Coprocessor_0_Read() {
  std::uint64_t value;
  asm volatile("mfc0 %0, $12" : "=r"(value));
}

// Major opcode 59, which the 64-bit instruction set up to release 5 leaves
// reserved.
__attribute__((noinline)) void Illegal_Instruction() {
  asm volatile(".word 0xec000000");
}

__attribute__((noinline)) void Breakpoint() {
  asm volatile("break");
}

// add, unlike addu, traps when the signed sum does not fit.
__attribute__((noinline)) int Trapping_Addition_Overflow() {
  std::int32_t sum;
  asm volatile("add %0, %1, %2" : "=r"(sum) : "r"(INT_MAX), "r"(1));
  return sum;
}

// The one division whose quotient does not fit; the processor's division
// never traps, and the compiler's check is for a zero divisor alone.
__attribute__((noinline)) int Overflowing_Division() {
  std::int32_t quotient;
  asm volatile("div $zero, %1, %2\n\tmflo %0" : "=r"(quotient) : "r"(INT_MIN), "r"(-1));
  return quotient;
}

}  // namespace

__attribute__((noinline)) void Fault_With_The_Stack_Lost() {
  asm volatile("move $sp, %0\n\tmove $fp, %0\n\tlw $12, 0($zero)"
               :
               : "r"(Unreadable_Stack())
               : "$12", "memory");
  __builtin_unreachable();
}

namespace {

const Driver Drivers[] = {
    {"misaligned_load", [] { Misaligned_Linked_Load(); }},
    {"coprocessor_0_read", Coprocessor_0_Read},
    {"illegal_instruction", Illegal_Instruction},
    {"breakpoint", Breakpoint},
    {"trapping_addition_overflow", [] { Trapping_Addition_Overflow(); }},
    {"overflowing_division", [] { Overflowing_Division(); }},
};

}  // namespace

std::span<const Driver> Processor_Fault_Drivers() {
  return Drivers;
}

}  // namespace frame_driver
