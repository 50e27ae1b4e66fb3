#include "heap_exhaustion.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace frame_driver {

namespace {

constexpr rlim_t Headroom = 4 << 20;

rlim_t Address_Space_In_Use() {
  unsigned long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) std::abort();
  std::fclose(statm);
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

void Exhaust_Heap() {
  const rlimit limit{Address_Space_In_Use() + Headroom, RLIM_INFINITY};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::abort();
  // Kept through a volatile, so that no allocation is optimized away.
  void* volatile block = nullptr;
  for (std::size_t size = 1 << 20; size > 0; size /= 2) {
    do {
      block = std::malloc(size);
    } while (block != nullptr);
  }
  // Whatever follows finds no heap at all.
  block = std::malloc(1);
  if (block != nullptr) std::abort();
}

// The heap is the arena that the allocator obtained by moving the program
// break.
void Make_The_Heap_Unreadable() {
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t start = end - mallinfo2().arena;
  constexpr std::uintptr_t Page = 4096;
  if (mprotect(reinterpret_cast<void*>(start / Page * Page), Page, PROT_NONE) != 0) std::abort();
}

}  // namespace frame_driver
