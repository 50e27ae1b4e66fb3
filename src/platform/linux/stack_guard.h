// The stacks that the platform maps for itself, the driver's and the fault
// handler's, each with a guard area below it: a frame that runs past the
// end of one faults there instead of writing into whatever lies below,
// another stack included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "platform/platform.h"

namespace platform {

struct Guarded_Stack {
  char* guard;       // the lowest address of the mapping
  char* stack;       // just above the guard area
  std::size_t size;  // of the stack, in whole pages
};

// Maps a stack of at least size bytes above its guard area. A mapping that the
// system refuses for lack of memory is no_memory; any other refusal names its
// step, mmap or mprotect.
std::variant<Guarded_Stack, Set_Up_Failure> Map_Guarded_Stack(std::size_t size);
void Unmap_Guarded_Stack(const Guarded_Stack& stack);

// Whether address is in the guard area of the stack that Run_On_Stack runs its
// body on; the fault handler distinguishes a stack overflow by it.
bool Is_In_Stack_Guard(std::uintptr_t address);

}  // namespace platform
