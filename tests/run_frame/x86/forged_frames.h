// Faults in code without unwind information that leaves, where a return
// address would be, a word that is none: a code address that it pushed, or
// a word under a jump to null.
#pragma once

#include <span>

#include "driver.h"

namespace frame_driver {

std::span<const Driver> Forged_Frame_Drivers();

}  // namespace frame_driver
