// The generic side cannot read a processor's fault context, so it does not
// know where the fault happened; the unwinder is left to find its way.
#include "platform/linux/processor.h"

namespace platform {

std::optional<std::uintptr_t> Instruction_Address(const ucontext_t&) {
  return std::nullopt;
}

}  // namespace platform
