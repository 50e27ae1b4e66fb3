// What the fault handler needs from the processor it runs on. Each
// processor has these in a folder of its own (x86_64/, aarch64/), which the
// build picks.
#pragma once

#include <ucontext.h>

#include <csignal>

namespace platform {

// Whether the fault is the processor refusing an instruction that only the
// kernel may run. No processor reports that by a signal of its own, so the
// faulting instruction is decoded.
bool Is_Privileged_Instruction_Fault(int signal_number, const siginfo_t& info,
                                     const ucontext_t& context);

// Whether the division that faulted in context has a divisor other than
// zero, so that its quotient did not fit. A processor that raises one fault
// for both, which Linux reports as a division by zero, has the operand
// decoded to tell them apart.
bool Is_Quotient_Overflow(const ucontext_t& context);

// The fault handler inherits the processor state of the faulting code; an
// alignment check that the code turned on is turned off here, so that it
// hits neither the handler nor the code that catches the exception.
void Turn_Off_Alignment_Checking();

}  // namespace platform
