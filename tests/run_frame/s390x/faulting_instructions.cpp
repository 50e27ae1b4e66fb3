// The faults that s390x instructions raise. Each instruction is written out
// where the compiler could otherwise choose another one; only one of them
// touches the stack, where losing it is the point.
#include <climits>
#include <cstdint>

#include "faulting_code.h"

namespace frame_driver {

namespace {

// Purges the translation buffer, which only the kernel may do.
__attribute__((noinline)) void Privileged_Instruction() {
  asm volatile("ptlb" ::: "memory");
}

// INT_MIN / -1: the quotient does not fit, and s390x raises for it the
// fault of a zero divisor. The dividend is the 64-bit pair r0:r1.
__attribute__((noinline)) int Signed_Quotient_Overflow() {
  std::int32_t quotient;
  asm volatile(
      "lhi %%r0, -1\n"
      "llilh %%r1, 0x8000\n"
      "lhi %%r2, -1\n"
      "dr %%r0, %%r2\n"
      "lr %0, %%r1"
      : "=d"(quotient)
      :
      : "r0", "r1", "r2", "cc");
  return quotient;
}

// An addition that overflows, with the fixed-point overflow of the program
// mask turned on (the mask bit in bit 4 of the word that spm reads).
__attribute__((noinline)) int Fixed_Point_Overflow() {
  std::int32_t sum;
  asm volatile(
      "llilh %%r1, 0x0800\n"
      "spm %%r1\n"
      "iilf %0, 0x7fffffff\n"
      "ahi %0, 1"
      : "=d"(sum)
      :
      : "r1", "cc");
  return sum;
}

// Opcode 0 is no instruction; it is two bytes long, and a valid return
// follows it.
__attribute__((noinline)) void Illegal_Instruction() {
  asm volatile(".short 0");
}

}  // namespace

__attribute__((noinline)) void Fault_With_The_Stack_Lost() {
  asm volatile("lgr %%r15, %0; lgr %%r11, %0; lghi %%r1, 0; l %%r1, 0(%%r1)"
               :
               : "a"(Unreadable_Stack())
               : "r1", "memory");
  __builtin_unreachable();
}

namespace {

const Driver Drivers[] = {
    {"privileged_instruction", Privileged_Instruction},
    {"signed_quotient_overflow", [] { Signed_Quotient_Overflow(); }},
    {"fixed_point_overflow", [] { Fixed_Point_Overflow(); }},
    {"illegal_instruction", Illegal_Instruction},
};

}  // namespace

std::span<const Driver> Processor_Fault_Drivers() {
  return Drivers;
}

}  // namespace frame_driver
