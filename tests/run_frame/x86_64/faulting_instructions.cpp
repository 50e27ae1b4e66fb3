// The faults that x86-64 instructions raise. The instructions are written
// out where the compiler could otherwise choose other ones. The assembly
// runs in functions that keep nothing in memory below the stack pointer, so
// that pushing the flags there overwrites nothing; the stack is balanced
// again before anything faults, so that the unwinder finds every frame.
#include <cstdint>

#include "faulting_code.h"

namespace frame_driver {

namespace {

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

const Driver Drivers[] = {
    {"misaligned_load", [] { Misaligned_Load(); }},
    {"single_step", Single_Step},
    {"privileged_instruction", Privileged_Instruction},
    {"non_canonical_load", [] { Non_Canonical_Load(); }},
    {"illegal_instruction", Illegal_Instruction},
    {"breakpoint", Breakpoint},
};

}  // namespace

std::span<const Driver> Processor_Fault_Drivers() {
  return Drivers;
}

}  // namespace frame_driver
