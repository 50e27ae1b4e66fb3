// The memory that the faults are made in, and the C runtime's streams that
// fault on it, as Windows maps pages.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "plain_faults.h"

namespace frame_driver {

namespace {

constexpr std::size_t Page = 4096;

}  // namespace

std::uintptr_t Data_Pages() {
  void* pages = VirtualAlloc(nullptr, 2 * Page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) std::abort();
  return reinterpret_cast<std::uintptr_t>(pages);
}

const volatile int* Below_Readable_Page(std::size_t offset) {
  void* pages = VirtualAlloc(nullptr, 2 * Page, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY);
  DWORD previous = 0;
  if (pages == nullptr || !VirtualProtect(pages, Page, PAGE_NOACCESS, &previous)) std::abort();
  return reinterpret_cast<const volatile int*>(static_cast<char*>(pages) + Page - offset);
}

// Reserved only, so that neither it nor the page above may be touched.
std::uintptr_t Unmapped_Page() {
  void* pages = VirtualAlloc(nullptr, 2 * Page, MEM_RESERVE, PAGE_NOACCESS);
  if (pages == nullptr) std::abort();
  return reinterpret_cast<std::uintptr_t>(pages);
}

// Streams of their own, so that the fault comes inside the C runtime's copy
// between the caller's memory and the stream's buffer.
void Write_From_Unreadable_Memory() {
  std::FILE* stream = std::fopen("NUL", "w");
  if (stream == nullptr) std::abort();
  std::fwrite(reinterpret_cast<const void*>(Unmapped_Page()), 1, 64, stream);
  std::fclose(stream);
}

// A file of one line stands in for an endless device, which Windows lacks.
void Read_Into_Unwritable_Memory() {
  std::FILE* line = std::fopen("line.txt", "w");
  if (line == nullptr || std::fputs("a line\n", line) < 0 || std::fclose(line) != 0) std::abort();
  std::FILE* stream = std::fopen("line.txt", "r");
  if (stream == nullptr) std::abort();
  std::fgets(reinterpret_cast<char*>(Unmapped_Page()), 64, stream);
  std::fclose(stream);
}

}  // namespace frame_driver
