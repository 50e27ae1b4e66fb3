#include <exception>

#include "platform/platform.h"

namespace platform {

// The C library keeps descriptors 0 to 2 for the standard streams even
// when the process was started without them, so that no file lands on one
// and writing to a missing one fails; and a pipe whose reader has gone
// fails the write without a signal.
//
// What is settled here is the C++ runtime's exception state of the thread,
// which the runtime's emulated thread-local storage makes from the heap on
// first use, and aborts when it cannot: made at the first throw, a heap
// exhausted then would end a copy half done with no report and the lines
// handed to output.txt lost. Made here, such an end comes before any file
// is touched.
bool Prepare_Process() {
  return std::uncaught_exceptions() == 0;
}

}  // namespace platform
