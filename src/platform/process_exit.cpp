/*
 * Ends the process through std::exit, which flushes and closes open C streams.
 */
#include <cstdlib>

#include "platform/platform.h"

namespace platform {

void Exit_Process(int status) {
  std::exit(status);
}

}  // namespace platform
