// The faults of plain code that only the Linux frame driver makes.
#include "faulting_code.h"

#include <sys/mman.h>

#include <cstdlib>

namespace frame_driver {

namespace {

constexpr std::size_t Page = 4096;

}  // namespace

std::uintptr_t Unreadable_Stack() {
  void* pages = mmap(nullptr, 2 * Page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) std::abort();
  return reinterpret_cast<std::uintptr_t>(pages) + Page;
}

// Without the sanitizer's redzones around the buffer, which would stay
// poisoned when the failure unwinds the frame from the signal stack. The
// buffer spans more than a page, so that the page above the call's target
// is the buffer's own, wherever the stack ends and whatever lies beyond.
__attribute__((noinline, no_sanitize("address"))) void Call_Into_Stack() {
  alignas(16) volatile unsigned char buffer[2 * Page] = {};
  Call(reinterpret_cast<std::uintptr_t>(buffer));
  buffer[0] = 1;
}

}  // namespace frame_driver
