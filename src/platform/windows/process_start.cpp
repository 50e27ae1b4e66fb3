#include <exception>

#include "platform/platform.h"

namespace platform {

// The C library keeps descriptors 0 to 2 for the standard streams even
// when the process was started without them, so that no opened file is
// assigned one and a write to a missing one fails; and a write to a pipe
// whose reader has closed fails without a signal.
//
// What is prepared here is the C++ runtime's exception state of the thread,
// which the runtime's emulated thread-local storage allocates from the heap
// on first use, and aborts when it cannot: allocated at the first throw, a
// heap exhausted by then would abort a half-done copy with no report and
// the lines written to output.txt lost. The call below is made for that
// allocation alone. Nothing here can fail: an allocation that fails aborts
// the process, before any file is touched.
bool Prepare_Process() {
  // The runtime declares the call pure, so an unused result would let the
  // compiler drop it; the volatile store keeps it.
  [[maybe_unused]] volatile const int in_flight = std::uncaught_exceptions();
  return true;
}

}  // namespace platform
