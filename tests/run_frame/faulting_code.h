// Code that makes the processor fault in one particular way. Each function
// faults in a frame of its own that has no clean-up actions. The faults
// that only a processor's own instructions raise come from its folder
// (x86_64/, aarch64/), which the build picks.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace frame_driver {

// An integer division by zero, which faults where the processor traps it.
int Divide_By_Zero();
int Load_From(const volatile int* address);
// Uses at least bytes of stack, then returns.
int Use_Stack(std::size_t bytes);

struct Driver {
  std::string_view name;
  void (*run)();
};

// The drivers that fault by an instruction of this processor.
std::span<const Driver> Processor_Fault_Drivers();

}  // namespace frame_driver
