// Code that makes the processor fault in one particular way. Each function
// faults in a frame of its own that has no clean-up actions.
#pragma once

#include <cstddef>

namespace frame_driver {

int Divide_By_Zero();
// Divisions whose divisor is not zero but whose quotient does not fit:
// INT_MIN / -1 by a register, INT64_MIN / -1 by a divisor in memory, and
// an unsigned one of a dividend too large for the divisor.
int Signed_Quotient_Overflow();
long Signed_Quotient_Overflow_From_Memory();
unsigned Unsigned_Quotient_Overflow();
// A zero divisor in memory, reached through a scaled index.
unsigned Divide_By_Zero_From_Memory();
// A load from an odd address with alignment checking turned on.
int Misaligned_Load();
// Turns on single-stepping, which traps after the next instruction.
void Single_Step();
void Privileged_Instruction();
// A load from an address outside the canonical address space: a
// general-protection fault on data.
int Non_Canonical_Load();
int Load_From(const volatile int* address);
void Illegal_Instruction();
void Breakpoint();
// Uses at least bytes of stack, then returns.
int Use_Stack(std::size_t bytes);

}  // namespace frame_driver
