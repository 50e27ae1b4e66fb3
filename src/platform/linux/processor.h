// What the fault handler needs from the processor it runs on. Each part is
// a chain by processor in processor.cpp, ending in the generic form that
// distinguishes faults by the kernel's signal codes alone; the decoders of
// x86/ (both of its modes) and aarch64/ serve their processors' branches.
#pragma once

#include <ucontext.h>

#include <csignal>
#include <cstdint>
#include <optional>

namespace platform {

// Whether the fault is the processor refusing an instruction that only the
// kernel may run. No processor reports that by a signal of its own, so the
// faulting instruction is decoded.
bool Is_Privileged_Instruction_Fault(int signal_number, const siginfo_t& info,
                                     const ucontext_t& context);

// Whether the division that faulted in context has a divisor other than
// zero, so that its quotient did not fit. A processor that raises one fault
// for both, which Linux reports as a division by zero, has the operand
// decoded to distinguish them.
bool Is_Quotient_Overflow(const ucontext_t& context);

// Whether a handler that returns from a fault goes back to the faulting
// instruction, which then faults again.
bool Returns_To_The_Faulting_Instruction();

// The fault handler inherits the processor state of the faulting code; an
// alignment check that the code turned on is turned off here, so that it
// hits neither the handler nor the code that catches the exception.
void Turn_Off_Alignment_Checking();

// Makes the fault's signal frame one that the unwinder unwinds like any
// other, where it would not: the unwinder learns from the frame itself
// whether the address of the interrupted code there is the faulting
// instruction's own or the one behind it.
void Show_The_Unwinder_The_Faulting_Instruction(siginfo_t& info, ucontext_t& context);

// The address of the instruction that faulted in context, from which the
// unwinder looks up the first frame to unwind; nothing where the
// processor's context cannot be read.
std::optional<std::uintptr_t> Instruction_Address(const ucontext_t& context);

}  // namespace platform
