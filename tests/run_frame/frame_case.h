// The runs of the Linux frame driver, which each processor's folder adds to.
#pragma once

#include <vector>

#include "shared_fault_cases.h"

namespace frame_test {

// The runs of the drivers that fault by an instruction of this processor,
// and of the plain code whose fault depends on the processor. A case with
// the same name as one of every processor's cases replaces it.
std::vector<Frame_Case> Processor_Fault_Cases();

}  // namespace frame_test
