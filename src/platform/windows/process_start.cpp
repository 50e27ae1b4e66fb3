#include "platform/platform.h"

namespace platform {

// Nothing to settle here: the C library keeps descriptors 0 to 2 for the
// standard streams even when the process was started without them, so that
// no file lands on one and writing to a missing one fails; and a pipe whose
// reader has gone fails the write without a signal.
bool Prepare_Process() {
  return true;
}

}  // namespace platform
