#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// Copies the bytes from address on into into, up to the first one that the
// process may not read; the number copied. Safe inside a signal handler.
std::size_t Copy_Readable(std::uintptr_t address, std::span<unsigned char> into);

}  // namespace platform
