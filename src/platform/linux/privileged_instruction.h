#pragma once

#include <cstdint>

namespace platform {

// Whether the instruction at address is one that only the kernel may run.
// x86-64 reports it as a general-protection fault, as it does a bad data
// access, so the instruction itself tells the two apart.
bool Is_Privileged_Instruction(std::uintptr_t address);

}  // namespace platform
