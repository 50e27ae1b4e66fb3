// Code that makes the processor fault in the ways that only the Linux frame
// driver runs, besides the plain faults that the Windows fault driver runs
// too. Each function faults in a frame of its own that has no clean-up
// actions. The faults that only a processor's own instructions raise come
// from its folder (x86/, aarch64/, s390x/, riscv64/, mips64el/), which its
// row of cmake/processors.cmake names.
#pragma once

#include <cstdint>
#include <span>

#include "driver.h"
#include "plain_faults.h"

namespace frame_driver {

// Calls into a buffer on the stack.
void Call_Into_Stack();
// Unreadable memory, for a stack pointer to point into.
std::uintptr_t Unreadable_Stack();
// A load from null with the stack and frame pointers moved to
// Unreadable_Stack(), so that the unwinder faults in its turn when it walks
// from there. From the processor's folder.
[[noreturn]] void Fault_With_The_Stack_Lost();

// The drivers that fault by an instruction of this processor.
std::span<const Driver> Processor_Fault_Drivers();

}  // namespace frame_driver
