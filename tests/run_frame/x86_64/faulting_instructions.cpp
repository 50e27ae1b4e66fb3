// The faults that x86-64 instructions raise. The instructions are written
// out where the compiler could otherwise choose other ones. The assembly
// runs in functions that keep nothing in memory below the stack pointer, so
// that pushing the flags there overwrites nothing; the stack is balanced
// again before anything faults, so that the unwinder finds every frame,
// except where losing it is the point.
#include <cfenv>
#include <cfloat>
#include <cstdint>

#include "faulting_code.h"

namespace frame_driver {

namespace {

// Divisions whose divisor is not zero but whose quotient does not fit:
// INT_MIN / -1 by a register, INT64_MIN / -1 by a divisor in memory, and
// an unsigned one of a dividend too large for the divisor. x86-64 raises
// for them the fault of a zero divisor.
__attribute__((noinline)) int Signed_Quotient_Overflow() {
  int quotient;
  asm volatile("movl $0x80000000, %%eax; cltd; movl $-1, %%ecx; idivl %%ecx"
               : "=a"(quotient)
               :
               : "rcx", "rdx", "cc");
  return quotient;
}

__attribute__((noinline)) long Signed_Quotient_Overflow_From_Memory() {
  static volatile long minus_one = -1;
  long quotient;
  asm volatile("movabsq $0x8000000000000000, %%rax; cqto; idivq %1"
               : "=a"(quotient)
               : "m"(minus_one)
               : "rdx", "cc");
  return quotient;
}

__attribute__((noinline)) unsigned Unsigned_Quotient_Overflow() {
  unsigned quotient;
  asm volatile("movl $1, %%edx; xorl %%eax, %%eax; movl $1, %%ecx; divl %%ecx"
               : "=a"(quotient)
               :
               : "rcx", "rdx", "cc");
  return quotient;
}

// A zero divisor in memory, reached through a scaled index.
__attribute__((noinline)) unsigned Divide_By_Zero_From_Memory() {
  static volatile unsigned divisors[4] = {1, 1, 1, 0};
  unsigned quotient;
  // The output is written before the input is used up, so the two must not
  // share a register.
  asm volatile("movl $3, %%ecx; movl $7, %%eax; xorl %%edx, %%edx; divl (%1,%%rcx,4)"
               : "=&a"(quotient)
               : "r"(divisors)
               : "rcx", "rdx", "cc", "memory");
  return quotient;
}

// A load from an odd address with alignment checking turned on.
__attribute__((noinline)) int Misaligned_Load() {
  alignas(8) static const unsigned char bytes[16] = {};
  int loaded;
  asm volatile(
      "pushfq; orq $0x40000, (%%rsp); popfq\n"
      "movl 1(%1), %0\n"
      "pushfq; andq $~0x40000, (%%rsp); popfq"
      : "=r"(loaded)
      : "r"(bytes)
      : "memory", "cc");
  return loaded;
}

// Turns on single-stepping, which traps after the next instruction.
__attribute__((noinline)) void Single_Step() {
  asm volatile("pushfq; orq $0x100, (%%rsp); popfq; nop; nop" ::: "memory", "cc");
}

__attribute__((noinline)) void Privileged_Instruction() {
  asm volatile("hlt");
}

// A load from an address outside the canonical address space: a
// general-protection fault on data.
__attribute__((noinline)) int Non_Canonical_Load() {
  std::int64_t loaded;
  asm volatile("movabsq $0x8000000000000000, %%rax; movq (%%rax), %0"
               : "=r"(loaded)
               :
               : "rax", "memory");
  return static_cast<int>(loaded);
}

__attribute__((noinline)) void Illegal_Instruction() {
  asm volatile("ud2");
}

__attribute__((noinline)) void Breakpoint() {
  asm volatile("int3");
}

// A floating-point operation that raises exception, with the trap of that
// exception unmasked (the program itself leaves them all masked): a SIGFPE
// whose code is none of the integer ones.
__attribute__((noinline)) void Trap_Floating_Point(int exception, double left, double right) {
  feenableexcept(exception);
  const volatile double one = left;
  const volatile double other = right;
  volatile double result = exception == FE_OVERFLOW ? one * other : one / other;
  (void)result;
}

}  // namespace

__attribute__((noinline)) void Fault_With_The_Stack_Lost() {
  asm volatile("movq %0, %%rsp; movq %0, %%rbp; xorl %%eax, %%eax; movl (%%rax), %%eax"
               :
               : "r"(Unreadable_Stack())
               : "rax", "memory");
  __builtin_unreachable();
}

namespace {

const Driver Drivers[] = {
    {"signed_quotient_overflow", [] { Signed_Quotient_Overflow(); }},
    {"signed_quotient_overflow_from_memory", [] { Signed_Quotient_Overflow_From_Memory(); }},
    {"unsigned_quotient_overflow", [] { Unsigned_Quotient_Overflow(); }},
    {"divide_by_zero_from_memory", [] { Divide_By_Zero_From_Memory(); }},
    {"misaligned_load", [] { Misaligned_Load(); }},
    {"single_step", Single_Step},
    {"privileged_instruction", Privileged_Instruction},
    {"non_canonical_load", [] { Non_Canonical_Load(); }},
    {"illegal_instruction", Illegal_Instruction},
    {"breakpoint", Breakpoint},
    {"floating_point_division_by_zero", [] { Trap_Floating_Point(FE_DIVBYZERO, 1.0, 0.0); }},
    {"floating_point_overflow", [] { Trap_Floating_Point(FE_OVERFLOW, DBL_MAX, 2.0); }},
    {"floating_point_invalid_operation", [] { Trap_Floating_Point(FE_INVALID, 0.0, 0.0); }},
};

}  // namespace

std::span<const Driver> Processor_Fault_Drivers() {
  return Drivers;
}

}  // namespace frame_driver
