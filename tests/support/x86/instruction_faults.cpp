/*
 * Raises processor exceptions from small functions kept out of line, and hands them out by name as
 * a span over a static table.
 */
#include "instruction_faults.h"

#include <x86intrin.h>

namespace frame_driver {

namespace {

// Turns on single-stepping, which traps after the next instruction.
__attribute__((noinline)) void Single_Step() {
  constexpr auto trap = decltype(__readeflags()){0x100};
  __writeeflags(__readeflags() | trap);
  // The trap needs a following instruction to complete; these have no other effect.
  asm volatile("nop; nop");
}

__attribute__((noinline)) void Privileged_Instruction() {
  // Only the kernel's privilege level may halt, so a user-mode program faults here.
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
