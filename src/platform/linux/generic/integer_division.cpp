// The generic side does not decode the faulting division, so it takes the
// kernel's code as it comes: where one fault serves a zero divisor and an
// overflowing quotient alike, both are a division by zero.
#include "platform/linux/processor.h"

namespace platform {

bool Is_Quotient_Overflow(const ucontext_t&) {
  return false;
}

}  // namespace platform
