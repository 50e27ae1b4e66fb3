// A processor without a folder of its own has no instructions of its own
// here: only the plain code of faulting_code.cpp faults.
#include "faulting_code.h"

namespace frame_driver {

std::span<const Driver> Processor_Fault_Drivers() {
  return {};
}

}  // namespace frame_driver
