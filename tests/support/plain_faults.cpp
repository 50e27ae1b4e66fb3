// The faults that plain code raises, the same code on Linux and Windows.
#include "plain_faults.h"

#include <cstdlib>

namespace frame_driver {

namespace {

constexpr std::size_t Frame_Bytes = 1024;

// Kept out of sight of the optimizer, which could otherwise choose what a
// division by it does.
volatile int zero = 0;

}  // namespace

// The fault is the point here and below, so a sanitizer is kept from
// reporting it first.
__attribute__((noinline, no_sanitize("address", "undefined"))) int Divide_By_Zero() {
  return 1 / zero;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) int Load_From(
    const volatile int* address) {
  // Through a volatile pointer, so that no load from null is made a trap.
  const volatile int* volatile hidden = address;
  return *hidden;
}

namespace {

std::uintptr_t Stack_Address() {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// The depth is measured on the stack itself, whatever size a build gives
// each frame.
__attribute__((noinline)) int Recurse(std::uintptr_t top, std::size_t bytes) {
  volatile char frame[Frame_Bytes];
  frame[0] = 1;
  frame[Frame_Bytes - 1] = 1;
  if (top - Stack_Address() >= bytes) return frame[0];
  // Not a tail call: the frame must stay while the deeper ones run.
  return Recurse(top, bytes) + frame[Frame_Bytes - 1];
}

}  // namespace

__attribute__((noinline)) int Use_Stack(std::size_t bytes) {
  return Recurse(Stack_Address(), bytes);
}

// Not a tail call, so that the return address leads back into this frame.
__attribute__((noinline, no_sanitize("address", "undefined"))) void Call(std::uintptr_t address) {
  // Through a volatile address, so that no call of null is made a trap.
  const volatile std::uintptr_t hidden = address;
  reinterpret_cast<void (*)()>(hidden)();
  volatile int after_the_call = 0;
  (void)after_the_call;
}

__attribute__((no_sanitize("address", "undefined"))) void Sort_With_A_Null_Comparison() {
  int numbers[] = {2, 1};
  // Through a volatile pointer, so that the null is not known at the call.
  int (*volatile compare)(const void*, const void*) = nullptr;
  std::qsort(numbers, 2, sizeof numbers[0], compare);
}

}  // namespace frame_driver
