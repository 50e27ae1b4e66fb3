// Code that makes the processor fault in one particular way on Windows, or
// raises a fault's code where no instruction of 64-bit code produces it.
// Each function faults in a frame of its own that has no clean-up actions.
// The faults of single instructions are the Linux frame driver's
// (tests/run_frame/x86/instruction_faults.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fault_driver {

int Divide_By_Zero();
int Load_From(std::uintptr_t address);
// The address offset bytes below a page that may be read, in a page that
// may not.
std::uintptr_t Below_Readable_Page(std::size_t offset);
// Uses about bytes of stack, then returns; recursion, one frame per KiB.
int Use_Stack(std::size_t bytes);
void Raise(std::uint32_t code);
// Calls the code at address, where address may hold no code.
void Call(std::uintptr_t address);
// Two pages that may be read and written but not run, and the address of
// the lower one, which lies just below memory that may be read.
std::uintptr_t Data_Pages();

// The C runtime's own code faulting: a stream write from memory that
// cannot be read, a read into memory that cannot be written, and a call of
// a null comparison from the C runtime's sort.
void Write_From_Unreadable_Memory();
void Read_Into_Unwritable_Memory();
void Sort_With_A_Null_Comparison();

}  // namespace fault_driver
