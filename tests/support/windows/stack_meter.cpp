// Measures how deep the stack of the Windows fault driver is used, the
// fault handler's path included, which runs on the faulting stack: when
// SIGNAL_STACK_METER_LOG names a file, the committed part of the main
// thread's stack below the caller is filled with a pattern before the
// program starts, and at exit the lowest byte that no longer holds it is
// found. Each run appends "LOWEST TOP SIZE DRIVER": that byte's offset
// above the stack's low limit, the offset of the top of the pattern (just
// below start-up), the stack's size, and the driver's name. Without an
// overflow, TOP - LOWEST bounds what the driver and the handler used
// together; after a stack overflow the handler's own use is what lies
// between the overflow and LOWEST.
//
//   SIGNAL_STACK_METER_LOG='Z:\tmp\depths' ctest --preset windows-tests -R
//   '^windows\.Windows/Fault'
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::uint64_t Pattern = 0x5aa5c33c5aa5c33cULL;
// Left alone below the caller: the frames of the start-up that called it.
constexpr std::uintptr_t Margin = std::uintptr_t{2} * 1024;

ULONG_PTR low = 0;
ULONG_PTR high = 0;
// The range filled with the pattern; the pages below it that were not yet
// writable (guard pages) are left unfilled.
std::uintptr_t filled_from = 0;
std::uintptr_t filled_to = 0;

// Every committed, writable region of [begin, end), in turn.
template <typename Visit>
void For_Each_Writable_Region(std::uintptr_t begin, std::uintptr_t end, Visit visit) {
  MEMORY_BASIC_INFORMATION region{};
  for (std::uintptr_t at = begin; at < end;
       at = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize) {
    if (VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region) == 0) return;
    const auto region_end =
        std::min(end, reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize);
    if (region.State == MEM_COMMIT && region.Protect == PAGE_READWRITE) {
      if (!visit(at, region_end)) return;
    }
  }
}

void Record() {
  std::uintptr_t lowest = filled_to;
  For_Each_Writable_Region(filled_from, filled_to, [&](std::uintptr_t begin, std::uintptr_t end) {
    for (const auto* word = reinterpret_cast<const std::uint64_t*>(begin);
         reinterpret_cast<std::uintptr_t>(word) < end; ++word) {
      if (*word != Pattern) {
        lowest = reinterpret_cast<std::uintptr_t>(word);
        return false;
      }
    }
    return true;
  });
  const char* driver = std::getenv("RUN_FRAME_DRIVER");
  const std::string line = std::to_string(lowest - low) + " " + std::to_string(filled_to - low) +
                           " " + std::to_string(high - low) + " " +
                           (driver == nullptr ? "" : driver) + "\n";
  const HANDLE file = CreateFileA(std::getenv("SIGNAL_STACK_METER_LOG"), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

[[gnu::noinline]] void Fill_Below(std::uintptr_t caller) {
  GetCurrentThreadStackLimits(&low, &high);
  filled_to = caller - Margin;
  For_Each_Writable_Region(low, filled_to, [](std::uintptr_t begin, std::uintptr_t end) {
    if (filled_from == 0) filled_from = begin;
    for (auto* word = reinterpret_cast<std::uint64_t*>(begin);
         reinterpret_cast<std::uintptr_t>(word) < end; ++word) {
      *word = Pattern;
    }
    return true;
  });
  std::atexit(Record);
}

struct Meter {
  Meter() {
    if (std::getenv("SIGNAL_STACK_METER_LOG") == nullptr) return;
    Fill_Below(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
  }
} meter;

}  // namespace
