// The guard area below the stack that Run_On_Stack makes; the fault
// handler tells a stack overflow by it.
#pragma once

#include <cstdint>

namespace platform {

bool Is_In_Stack_Guard(std::uintptr_t address);

}  // namespace platform
