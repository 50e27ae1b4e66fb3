#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// The most bytes that one copy returns: enough for an instruction of any
// processor whose faults are decoded.
inline constexpr std::size_t Most_Bytes_Copied = 16;

// Copies the bytes from address on into into, at most Most_Bytes_Copied, up to
// the first one that the process may not read; returns the number copied.
// Async-signal-safe.
std::size_t Copy_Readable(std::uintptr_t address, std::span<unsigned char> into);

}  // namespace platform
