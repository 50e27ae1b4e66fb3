// The memory that the faults are made in, and the C library's streams that
// fault on it, as Linux maps pages.
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

#include "plain_faults.h"

namespace frame_driver {

namespace {

constexpr std::size_t Page = 4096;

}  // namespace

std::uintptr_t Data_Pages() {
  void* pages = mmap(nullptr, 2 * Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) std::abort();
  return reinterpret_cast<std::uintptr_t>(pages);
}

const volatile int* Below_Readable_Page(std::size_t offset) {
  void* pages = mmap(nullptr, 2 * Page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED || mprotect(pages, Page, PROT_NONE) != 0) std::abort();
  return reinterpret_cast<const volatile int*>(static_cast<char*>(pages) + Page - offset);
}

std::uintptr_t Unmapped_Page() {
  void* pages = mmap(nullptr, 2 * Page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED || munmap(pages, 2 * Page) != 0) std::abort();
  return reinterpret_cast<std::uintptr_t>(pages);
}

// Streams of their own, so that the fault comes inside the C library's
// copy between the caller's memory and the stream's buffer.
__attribute__((no_sanitize("address", "undefined"))) void Write_From_Unreadable_Memory() {
  std::FILE* stream = std::fopen("/dev/null", "w");
  if (stream == nullptr) std::abort();
  std::fwrite(reinterpret_cast<const void*>(Unmapped_Page()), 1, 64, stream);
  std::fclose(stream);
}

__attribute__((no_sanitize("address", "undefined"))) void Read_Into_Unwritable_Memory() {
  std::FILE* stream = std::fopen("/dev/zero", "r");
  if (stream == nullptr) std::abort();
  std::fgets(reinterpret_cast<char*>(Unmapped_Page()), 64, stream);
  std::fclose(stream);
}

}  // namespace frame_driver
