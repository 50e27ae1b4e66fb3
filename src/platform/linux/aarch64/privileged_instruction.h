// What the aarch64 decoder reads of a fault.
#pragma once

#include <cstdint>

namespace platform::aarch64 {

// Whether the instruction at address is one that only a higher exception
// level may run; false when it cannot be read.
bool Is_Privileged(std::uintptr_t address);

}  // namespace platform::aarch64
