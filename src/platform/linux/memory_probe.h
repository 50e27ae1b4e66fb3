#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// The longest instruction of any processor, x86's 15 bytes: the most that
// anyone reads through this probe.
inline constexpr std::size_t Longest_Instruction = 15;

// Copies the bytes from address on into into, up to the first one that the
// process may not read; the number copied. Safe inside a signal handler.
std::size_t Copy_Readable(std::uintptr_t address, std::span<unsigned char> into);

}  // namespace platform
