/*
 * Raises CPU exceptions by inline assembly, each from its own function kept out of line, and hands
 * them out with their names as a view of a constant static table.
 */
#include "instruction_faults.h"

#include <cstdint>

namespace frame_driver {

namespace {

// Turns on single-stepping, which traps after the next instruction.
__attribute__((noinline)) void Single_Step() {
  std::uintptr_t flags;
  // Bit 8 is the trap flag; once popf loads it, the first nop runs and the trap follows.
  asm volatile("pushf; pop %0; or $0x100, %0; push %0; popf; nop; nop"
               : "=&r"(flags)
               :
               : "memory", "cc");
}

__attribute__((noinline)) void Privileged_Instruction() {
  asm volatile("hlt");
}

__attribute__((noinline)) void Illegal_Instruction() {
  asm volatile("ud2");
}

__attribute__((noinline)) void Breakpoint() {
  asm volatile("int3");
}

const Driver Drivers[] = {
    {"single_step", Single_Step},
    {"privileged_instruction", Privileged_Instruction},
    {"illegal_instruction", Illegal_Instruction},
    {"breakpoint", Breakpoint},
};

}  // namespace

std::span<const Driver> Instruction_Fault_Drivers() {
  return Drivers;
}

}  // namespace frame_driver
