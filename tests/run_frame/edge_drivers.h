// The drivers that fail at the edges of the failure path: in the
// program-end closing, inside the C library while it holds part of a line,
// while the unwinder is at work, in the terminate handler, and where the
// memory probe or the stack has to make do with less.
#pragma once

#include <span>

#include "driver.h"

namespace frame_driver {

std::span<const Driver> Edge_Drivers();

// Makes process_vm_readv fail with EPERM from now on, as a seccomp filter
// of a container may.
void Refuse_Process_Vm_Readv();

}  // namespace frame_driver
