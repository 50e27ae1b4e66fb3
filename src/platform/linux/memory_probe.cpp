// Memory is probed by having the kernel copy it: an address that may not
// be read fails the copy instead of faulting.
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "platform/linux/memory_probe.h"
#include "platform/platform.h"

namespace platform {

namespace {

// As long as the longest instruction, which is the most anyone reads here.
constexpr std::size_t Longest_Probe = 15;

}  // namespace

std::size_t Copy_Readable(std::uintptr_t address, std::span<unsigned char> into) {
  // A copy stops short only between pieces, so each byte is a piece.
  std::array<iovec, Longest_Probe> pieces;
  const std::size_t count = std::min(into.size(), pieces.size());
  for (std::size_t index = 0; index < count; ++index) {
    // The address is handed to the kernel only, which checks it.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    pieces[index] = {reinterpret_cast<void*>(address + index), 1};
  }
  const iovec local{into.data(), count};
  const ssize_t copied = process_vm_readv(getpid(), &local, 1, pieces.data(), count, 0);
  return copied < 0 ? 0 : static_cast<std::size_t>(copied);
}

bool Is_Readable(std::uintptr_t address) {
  unsigned char byte;
  return Copy_Readable(address, std::span(&byte, 1)) == 1;
}

}  // namespace platform
