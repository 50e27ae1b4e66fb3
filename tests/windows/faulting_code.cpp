#include "faulting_code.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace fault_driver {

namespace {

constexpr std::size_t Frame_Bytes = 1024;
constexpr std::size_t Page = 4096;

}  // namespace

__attribute__((noinline)) int Divide_By_Zero() {
  volatile int zero = 0;
  return 1 / zero;
}

__attribute__((noinline)) int Load_From(std::uintptr_t address) {
  // Through a volatile address, so that no load from null is made a trap.
  volatile std::uintptr_t hidden = address;
  return *reinterpret_cast<volatile int*>(hidden);
}

std::uintptr_t Below_Readable_Page(std::size_t offset) {
  void* pages = VirtualAlloc(nullptr, 2 * Page, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY);
  DWORD previous = 0;
  if (pages == nullptr || !VirtualProtect(pages, Page, PAGE_NOACCESS, &previous)) std::abort();
  return reinterpret_cast<std::uintptr_t>(pages) + Page - offset;
}

__attribute__((noinline)) int Use_Stack(std::size_t bytes) {
  volatile char frame[Frame_Bytes];
  frame[0] = 1;
  frame[Frame_Bytes - 1] = 1;
  if (bytes <= Frame_Bytes) return frame[0];
  // Not a tail call: the frame must stay while the deeper ones run.
  return Use_Stack(bytes - Frame_Bytes) + frame[Frame_Bytes - 1];
}

__attribute__((noinline)) void Raise(std::uint32_t code) {
  RaiseException(code, 0, 0, nullptr);
}

// Not a tail call, so that the return address leads back into this frame.
__attribute__((noinline)) void Call(std::uintptr_t address) {
  // Through a volatile address, so that no call of null is made a trap.
  const volatile std::uintptr_t hidden = address;
  reinterpret_cast<void (*)()>(hidden)();
  volatile int after_the_call = 0;
  (void)after_the_call;
}

std::uintptr_t Data_Pages() {
  void* pages = VirtualAlloc(nullptr, 2 * Page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) std::abort();
  return reinterpret_cast<std::uintptr_t>(pages);
}

// Reserved only, so that neither it nor the page above may be touched.
std::uintptr_t Unusable_Page() {
  void* pages = VirtualAlloc(nullptr, 2 * Page, MEM_RESERVE, PAGE_NOACCESS);
  if (pages == nullptr) std::abort();
  return reinterpret_cast<std::uintptr_t>(pages);
}

// Streams of their own, so that the fault comes inside the C runtime's copy
// between the caller's memory and the stream's buffer.
void Write_From_Unreadable_Memory() {
  std::FILE* stream = std::fopen("NUL", "w");
  if (stream == nullptr) std::abort();
  std::fwrite(reinterpret_cast<const void*>(Unusable_Page()), 1, 64, stream);
  std::fclose(stream);
}

void Read_Into_Unwritable_Memory() {
  std::FILE* line = std::fopen("line.txt", "w");
  if (line == nullptr || std::fputs("a line\n", line) < 0 || std::fclose(line) != 0) std::abort();
  std::FILE* stream = std::fopen("line.txt", "r");
  if (stream == nullptr) std::abort();
  std::fgets(reinterpret_cast<char*>(Unusable_Page()), 64, stream);
  std::fclose(stream);
}

void Sort_With_A_Null_Comparison() {
  int numbers[] = {2, 1};
  // Through a volatile pointer, so that the null is not known at the call.
  int (*volatile compare)(const void*, const void*) = nullptr;
  std::qsort(numbers, 2, sizeof numbers[0], compare);
}

}  // namespace fault_driver
