// On aarch64 the alignment check of ordinary loads and stores is the
// kernel's to set (SCTLR_EL1.A), and Linux leaves it off; user code cannot
// turn it on. The accesses that are always checked, the exclusive and
// atomic ones, need no flag. So a fault handler finds nothing to turn off.
#include "platform/linux/processor.h"

namespace platform {

void Turn_Off_Alignment_Checking() {}

}  // namespace platform
