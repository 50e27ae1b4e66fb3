// Memory is probed by having the kernel copy it: an unreadable address fails
// the copy instead of faulting.
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>

#include "platform/linux/memory_probe.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Where process_vm_readv is unavailable (a kernel without cross-memory attach,
// a seccomp filter that refuses it, or qemu's user mode, which does not emulate
// it), each byte goes through a pipe instead: the write into it fails as the
// copy would.
std::size_t Copy_Through_Pipe(std::uintptr_t address, std::span<unsigned char> into) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return 0;
  std::size_t copied = 0;
  while (copied < into.size()) {
    // The address is passed only to the kernel, which checks it.
    const void* byte = reinterpret_cast<const void*>(address + copied);
    if (write(ends[1], byte, 1) != 1 || read(ends[0], &into[copied], 1) != 1) break;
    ++copied;
  }
  close(ends[0]);
  close(ends[1]);
  return copied;
}

}  // namespace

std::size_t Copy_Readable(std::uintptr_t address, std::span<unsigned char> into) {
  // A partial copy stops only between iovec elements, so each byte is one.
  std::array<iovec, Most_Bytes_Copied> pieces;
  const std::size_t count = std::min(into.size(), pieces.size());
  for (std::size_t index = 0; index < count; ++index) {
    // The address is passed only to the kernel, which checks it.
    pieces[index] = {reinterpret_cast<void*>(address + index), 1};
  }
  const iovec local{into.data(), count};
  const ssize_t copied = process_vm_readv(getpid(), &local, 1, pieces.data(), count, 0);
  if (copied >= 0) return static_cast<std::size_t>(copied);
  // The first byte could not be read.
  if (errno == EFAULT) return 0;
  return Copy_Through_Pipe(address, into.first(count));
}

bool Is_Readable(std::uintptr_t address) {
  unsigned char byte;
  return Copy_Readable(address, std::span(&byte, 1)) == 1;
}

}  // namespace platform
