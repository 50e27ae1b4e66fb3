// The faults that a single x86 instruction raises by itself, the same in
// either mode and on Linux and Windows alike: the Linux frame driver and the
// Windows fault driver both run them from this one table.
#pragma once

#include <span>

#include "driver.h"

namespace frame_driver {

std::span<const Driver> Instruction_Fault_Drivers();

}  // namespace frame_driver
