// File names cross the Windows API as UTF-16; the program holds them as
// UTF-8.
#pragma once

#include <span>

#include "platform/platform.h"

namespace platform {

// Buffer size for a name of Longest_Name bytes, which takes no more UTF-16
// units, and its terminating NUL.
inline constexpr std::size_t Wide_Name_Capacity = Longest_Name + 1;

// Converts the NUL-terminated UTF-8 text into wide, NUL included. False with
// errno set when it does not fit or is not UTF-8.
bool To_Wide(const char* text, std::span<wchar_t> wide);

}  // namespace platform
