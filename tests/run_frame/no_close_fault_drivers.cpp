// The build with the address sanitizer, whose heap is not the C library's:
// no free of the C library's can be followed there.
#include "close_fault_drivers.h"

namespace frame_driver {

std::span<const Driver> Close_Fault_Drivers() {
  return {};
}

}  // namespace frame_driver
