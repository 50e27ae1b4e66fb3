// Where the processor resumes after a refused instruction is not known
// here, so the handler does not count on the fault coming back.
#include "platform/linux/processor.h"

namespace platform {

bool Returns_To_The_Faulting_Instruction() {
  return false;
}

}  // namespace platform
