// The generic side sets no alignment flag, so a fault handler finds none
// to turn off: where a processor checks alignment, it does so of its own.
#include "platform/linux/processor.h"

namespace platform {

void Turn_Off_Alignment_Checking() {}

}  // namespace platform
