#pragma once

#include <ucontext.h>

namespace platform {

// Whether the division that faulted in context has a divisor other than
// zero, so that its quotient did not fit. x86-64 raises the same fault for
// a zero divisor and for such a quotient, and Linux reports both as a
// division by zero; the instruction's operand tells them apart. False when
// the instruction is no division or its operand cannot be read.
bool Is_Quotient_Overflow(const ucontext_t& context);

}  // namespace platform
