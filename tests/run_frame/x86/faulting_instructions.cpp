// The faults that x86 instructions raise, in 64-bit and in 32-bit code.
// The instructions are written out where the compiler could otherwise
// choose other ones; where they name no register, their operands take the
// width of the mode from the type that holds them. The flags register is
// read and written by the compiler's own builtins, which reserve the stack
// that they push it on. No assembly moves the stack pointer, so that the
// unwinder finds every frame, except where losing it is the point.
#include <asm/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <x86intrin.h>

#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "faulting_code.h"
#include "x86/forged_frames.h"
#include "x86/instruction_faults.h"

namespace frame_driver {

namespace {

// Divisions whose divisor is not zero but whose quotient does not fit:
// INT_MIN / -1 by a register, by a divisor in memory and by one in the
// thread's own storage, reached through its segment (fs in 64-bit code, gs
// in 32-bit code), and an unsigned one of a dividend too large for the
// divisor. x86 raises for them the fault of a zero divisor. A quotient is
// written before the divisor is read, so that the two must not share a
// register.
__attribute__((noinline)) int Signed_Quotient_Overflow() {
  int quotient;
  asm volatile("movl $0x80000000, %%eax; cltd; movl $-1, %%ecx; idivl %%ecx"
               : "=a"(quotient)
               :
               : "ecx", "edx", "cc");
  return quotient;
}

#if defined(__x86_64__)
__attribute__((noinline)) long Signed_Quotient_Overflow_From_Memory() {
  static volatile long minus_one = -1;
  long quotient;
  asm volatile("movabsq $0x8000000000000000, %%rax; cqto; idivq %1"
               : "=&a"(quotient)
               : "m"(minus_one)
               : "rdx", "cc");
  return quotient;
}
#else
__attribute__((noinline)) int Signed_Quotient_Overflow_From_Memory() {
  static volatile int minus_one = -1;
  int quotient;
  asm volatile("movl $0x80000000, %%eax; cltd; idivl %1"
               : "=&a"(quotient)
               : "m"(minus_one)
               : "edx", "cc");
  return quotient;
}
#endif

thread_local volatile int thread_minus_one = -1;

__attribute__((noinline)) int Signed_Quotient_Overflow_From_Thread_Storage() {
  int quotient;
  asm volatile("movl $0x80000000, %%eax; cltd; idivl %1"
               : "=&a"(quotient)
               : "m"(thread_minus_one)
               : "edx", "cc");
  return quotient;
}

__attribute__((noinline)) unsigned Unsigned_Quotient_Overflow() {
  unsigned quotient;
  asm volatile("movl $1, %%edx; xorl %%eax, %%eax; movl $1, %%ecx; divl %%ecx"
               : "=a"(quotient)
               :
               : "ecx", "edx", "cc");
  return quotient;
}

// An unsigned division by a divisor of 1 that the accumulator points to:
// the dividend's high half, 1, is already too large. The accumulator is
// the first register of the fault's context, so a handler that missed it
// would read the divisor at some other address.
__attribute__((noinline)) unsigned Unsigned_Quotient_Overflow_Through_The_Accumulator() {
  static volatile unsigned one = 1;
  auto address = reinterpret_cast<std::uintptr_t>(&one);
  asm volatile("movl $1, %%edx; divl (%0)" : "+a"(address) : : "edx", "cc", "memory");
  return static_cast<unsigned>(address);
}

// An unsigned division whose divisor is reached through gs and a register
// that holds the divisor's offset from gs's base. The offset alone leads to
// no readable memory, so a handler must add the base to find the divisor.
unsigned Divide_Through_Gs(std::uintptr_t offset) {
  unsigned quotient;
  asm volatile("movl $1, %%edx; xorl %%eax, %%eax; divl %%gs:(%1)"
               : "=&a"(quotient)
               : "r"(offset)
               : "edx", "cc", "memory");
  return quotient;
}

#if defined(__x86_64__)
// 64-bit code leaves gs to the program: its base is set in front of the
// divisor.
__attribute__((noinline)) unsigned Unsigned_Quotient_Overflow_Through_Gs() {
  static volatile unsigned words[2] = {0, 1};
  if (syscall(SYS_arch_prctl, ARCH_SET_GS, words) != 0) std::abort();
  return Divide_Through_Gs(sizeof words[0]);
}
#else
// In 32-bit code gs holds the thread's own storage, whose first word is its
// own address; a thread-local variable lies just below it.
thread_local volatile unsigned thread_one = 1;

__attribute__((noinline)) unsigned Unsigned_Quotient_Overflow_Through_Gs() {
  std::uintptr_t thread_pointer;
  asm volatile("movl %%gs:0, %0" : "=r"(thread_pointer));
  return Divide_Through_Gs(reinterpret_cast<std::uintptr_t>(&thread_one) - thread_pointer);
}
#endif

// A zero divisor in memory, reached through a scaled index.
__attribute__((noinline)) unsigned Divide_By_Zero_From_Memory() {
  static volatile unsigned divisors[4] = {1, 1, 1, 0};
  const std::uintptr_t index = 3;
  unsigned quotient;
  // The output is written before the inputs are all read, so they must not
  // share a register.
  asm volatile("movl $7, %%eax; xorl %%edx, %%edx; divl (%1,%2,4)"
               : "=&a"(quotient)
               : "r"(divisors), "r"(index)
               : "edx", "cc", "memory");
  return quotient;
}

// A load from an odd address with alignment checking turned on.
__attribute__((noinline)) int Misaligned_Load() {
  alignas(8) static const unsigned char bytes[16] = {};
  constexpr auto alignment_check = decltype(__readeflags()){0x40000};
  __writeeflags(__readeflags() | alignment_check);
  int loaded;
  asm volatile("movl 1(%1), %0" : "=r"(loaded) : "r"(bytes) : "memory");
  __writeeflags(__readeflags() & ~alignment_check);
  return loaded;
}

#if defined(__x86_64__)
// A load from an address outside the canonical address space: a
// general-protection fault on data.
__attribute__((noinline)) int General_Protection_On_Data() {
  std::int64_t loaded;
  asm volatile("movabsq $0x8000000000000000, %%rax; movq (%%rax), %0"
               : "=r"(loaded)
               :
               : "rax", "memory");
  return static_cast<int>(loaded);
}
#else
// A load through the null selector, which 32-bit code may put into a data
// segment register but not use: a general-protection fault on data. The
// kernel gives the fault handler its own es, which the program keeps.
__attribute__((noinline)) int General_Protection_On_Data() {
  int loaded;
  asm volatile("xorl %%eax, %%eax; movw %%ax, %%es; movl %%es:(%%eax), %0"
               : "=r"(loaded)
               :
               : "eax", "memory");
  return loaded;
}
#endif

// A floating-point operation that raises an exception, with the trap of that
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

#if defined(__x86_64__)
__attribute__((noinline)) void Fault_With_The_Stack_Lost() {
  asm volatile("movq %0, %%rsp; movq %0, %%rbp; xorl %%eax, %%eax; movl (%%rax), %%eax"
               :
               : "r"(Unreadable_Stack())
               : "rax", "memory");
  __builtin_unreachable();
}
#else
__attribute__((noinline)) void Fault_With_The_Stack_Lost() {
  asm volatile("movl %0, %%esp; movl %0, %%ebp; xorl %%eax, %%eax; movl (%%eax), %%eax"
               :
               : "r"(Unreadable_Stack())
               : "eax", "memory");
  __builtin_unreachable();
}
#endif

namespace {

const Driver Drivers[] = {
    {"signed_quotient_overflow", [] { Signed_Quotient_Overflow(); }},
    {"signed_quotient_overflow_from_memory", [] { Signed_Quotient_Overflow_From_Memory(); }},
    {"signed_quotient_overflow_from_thread_storage",
     [] { Signed_Quotient_Overflow_From_Thread_Storage(); }},
    {"unsigned_quotient_overflow", [] { Unsigned_Quotient_Overflow(); }},
    {"unsigned_quotient_overflow_through_the_accumulator",
     [] { Unsigned_Quotient_Overflow_Through_The_Accumulator(); }},
    {"unsigned_quotient_overflow_through_gs", [] { Unsigned_Quotient_Overflow_Through_Gs(); }},
    {"divide_by_zero_from_memory", [] { Divide_By_Zero_From_Memory(); }},
    {"misaligned_load", [] { Misaligned_Load(); }},
    {"general_protection_on_data", [] { General_Protection_On_Data(); }},
    {"floating_point_division_by_zero", [] { Trap_Floating_Point(FE_DIVBYZERO, 1.0, 0.0); }},
    {"floating_point_overflow", [] { Trap_Floating_Point(FE_OVERFLOW, DBL_MAX, 2.0); }},
    {"floating_point_invalid_operation", [] { Trap_Floating_Point(FE_INVALID, 0.0, 0.0); }},
};

}  // namespace

std::span<const Driver> Processor_Fault_Drivers() {
  static const std::vector<Driver> drivers = [] {
    std::vector<Driver> all(std::begin(Drivers), std::end(Drivers));
    for (const std::span<const Driver> more :
         {Instruction_Fault_Drivers(), Forged_Frame_Drivers()}) {
      all.insert(all.end(), more.begin(), more.end());
    }
    return all;
  }();
  return drivers;
}

}  // namespace frame_driver
