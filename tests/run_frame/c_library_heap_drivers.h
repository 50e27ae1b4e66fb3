// The drivers that follow the heap: their fclose of one of their two files
// faults after it has freed the stream's buffer, or the stream itself; or
// the closing's failure faults when it is allocated, in a heap whose
// bookkeeping has gone unreadable.
#pragma once

#include <span>

#include "driver.h"

namespace frame_driver {

std::span<const Driver> C_Library_Heap_Drivers();

}  // namespace frame_driver
