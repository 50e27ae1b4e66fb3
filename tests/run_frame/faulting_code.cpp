// The instructions that fault are written out where the compiler could
// otherwise choose other ones. The assembly runs in functions that keep
// nothing in memory below the stack pointer, so that pushing the flags
// there overwrites nothing; the stack is balanced again before anything
// faults, so that the unwinder finds every frame.
#include "faulting_code.h"

#include <cstdint>

namespace frame_driver {

namespace {

constexpr std::size_t Frame_Bytes = 1024;

// Kept out of sight of the optimizer, which could otherwise choose what a
// division by it does.
volatile int zero = 0;

}  // namespace

// The fault is the point here and below, so a sanitizer is kept from
// reporting it first.
__attribute__((noinline, no_sanitize("address", "undefined"))) int Divide_By_Zero() {
  return 1 / zero;
}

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

__attribute__((noinline)) void Single_Step() {
  asm volatile("pushfq; orq $0x100, (%%rsp); popfq; nop; nop" ::: "memory", "cc");
}

__attribute__((noinline)) void Privileged_Instruction() {
  asm volatile("hlt");
}

__attribute__((noinline)) int Non_Canonical_Load() {
  std::int64_t loaded;
  asm volatile("movabsq $0x8000000000000000, %%rax; movq (%%rax), %0"
               : "=r"(loaded)
               :
               : "rax", "memory");
  return static_cast<int>(loaded);
}

__attribute__((noinline, no_sanitize("address", "undefined"))) int Load_From(
    const volatile int* address) {
  // Through a volatile pointer, so that no load from null is made a trap.
  const volatile int* volatile hidden = address;
  return *hidden;
}

__attribute__((noinline)) void Illegal_Instruction() {
  asm volatile("ud2");
}

__attribute__((noinline)) void Breakpoint() {
  asm volatile("int3");
}

namespace {

std::uintptr_t Stack_Address() {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// The depth is measured on the stack itself, whatever size a build gives
// each frame.
__attribute__((noinline)) int Recurse(std::uintptr_t top, std::size_t bytes) {
  volatile char frame[Frame_Bytes];
  frame[0] = 1;
  frame[Frame_Bytes - 1] = 1;
  if (top - Stack_Address() >= bytes) return frame[0];
  // Not a tail call: the frame must stay while the deeper ones run.
  return Recurse(top, bytes) + frame[Frame_Bytes - 1];
}

}  // namespace

__attribute__((noinline)) int Use_Stack(std::size_t bytes) {
  return Recurse(Stack_Address(), bytes);
}

}  // namespace frame_driver
