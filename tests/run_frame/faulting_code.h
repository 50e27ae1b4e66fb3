// Code that makes the processor fault in one particular way. Each function
// faults in a frame of its own that has no clean-up actions. The faults
// that only a processor's own instructions raise come from its folder
// (x86/, aarch64/, s390x/, riscv64/), which the build picks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "driver.h"

namespace frame_driver {

// An integer division by zero, which faults where the processor traps it.
int Divide_By_Zero();
int Load_From(const volatile int* address);
// Uses at least bytes of stack, then returns.
int Use_Stack(std::size_t bytes);
// Calls the code at address, which faults before it runs an instruction
// where address holds no code: the unwinder finds nothing to walk there.
void Call(std::uintptr_t address);
// Two pages that may be read and written but not run, and the address of
// the lower one, which lies just below memory that may be read.
std::uintptr_t Data_Pages();
// A page that is mapped to nothing, and nothing above it either.
std::uintptr_t Unmapped_Page();
// Calls into a buffer on the stack.
void Call_Into_Stack();
// Memory that may not be read, for a stack pointer to lead into.
std::uintptr_t Unreadable_Stack();
// A load from null with the stack and frame pointers moved to
// Unreadable_Stack(), so that the unwinder faults in its turn when it walks
// from there. From the processor's folder.
[[noreturn]] void Fault_With_The_Stack_Lost();

// The C library's own code faulting: a stream write from memory that
// cannot be read, a read into memory that cannot be written, and a call of
// a null comparison from the C library's sort.
void Write_From_Unreadable_Memory();
void Read_Into_Unwritable_Memory();
void Sort_With_A_Null_Comparison();

// The drivers that fault by an instruction of this processor.
std::span<const Driver> Processor_Fault_Drivers();

}  // namespace frame_driver
