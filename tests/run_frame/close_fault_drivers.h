// The drivers that fault inside the C library's fclose, after it has freed
// the stream's buffer, or the stream itself, or after it returned, and
// the driver whose closing's failure faults when it is allocated. They
// follow the C library's own heap, which the address sanitizer replaces:
// its build has none of them, and their rows skip there.
#pragma once

#include <span>

#include "driver.h"

namespace frame_driver {

std::span<const Driver> Close_Fault_Drivers();

}  // namespace frame_driver
