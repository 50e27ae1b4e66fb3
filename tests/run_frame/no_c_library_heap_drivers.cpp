// The build with the address sanitizer, whose heap is not the C library's:
// no free of the C library's can be followed there.
#include "c_library_heap_drivers.h"

namespace frame_driver {

std::span<const Driver> C_Library_Heap_Drivers() {
  return {};
}

}  // namespace frame_driver
