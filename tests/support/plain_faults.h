// Code that makes the processor fault in one particular way, which the
// Linux frame driver and the Windows fault driver both run. Each function
// faults in a frame of its own that has no clean-up actions. How memory is
// mapped differs between the systems (linux/, windows/).
#pragma once

#include <cstddef>
#include <cstdint>

namespace frame_driver {

// An integer division by zero, which faults where the processor traps it.
int Divide_By_Zero();
int Load_From(const volatile int* address);
// Uses at least bytes of stack, then returns.
int Use_Stack(std::size_t bytes);
// Calls the code at address, which faults before it runs an instruction
// where address maps no code: the unwinder finds no frame to unwind there.
void Call(std::uintptr_t address);

// Two pages that may be read and written but not run, and the address of
// the lower one, which lies just below memory that may be read.
std::uintptr_t Data_Pages();
// The address offset bytes below a page that may be read, in a page that
// may not.
const volatile int* Below_Readable_Page(std::size_t offset);
// A page with no access at all, nor the one above it.
std::uintptr_t Unmapped_Page();

// The C library's own code faulting: a stream write from memory that
// cannot be read, a read into memory that cannot be written, and a call of
// a null comparison from the C library's sort.
void Write_From_Unreadable_Memory();
void Read_Into_Unwritable_Memory();
void Sort_With_A_Null_Comparison();

}  // namespace frame_driver
