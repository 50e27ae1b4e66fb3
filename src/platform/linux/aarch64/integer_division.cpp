// aarch64 raises no fault for an integer division: a zero divisor gives 0
// and an overflowing quotient the dividend, so no division fault reaches
// the handler to be told apart.
#include "platform/linux/processor.h"

namespace platform {

bool Is_Quotient_Overflow(const ucontext_t&) {
  return false;
}

}  // namespace platform
