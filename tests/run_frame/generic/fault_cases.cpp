// A processor without a folder of its own: whether its division faults,
// and which rows its instructions raise, are not known here.
#include "frame_case.h"

namespace frame_test {

std::vector<Frame_Case> Processor_Fault_Cases() {
  return {
      Not_Raised("Integer_Divide_By_Zero", "whether a division faults is the processor's own"),
  };
}

}  // namespace frame_test
