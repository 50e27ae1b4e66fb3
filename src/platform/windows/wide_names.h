// File names cross the Windows API as UTF-16; the program holds them as
// UTF-8.
#pragma once

#include <span>

namespace platform {

// Room for a name of the longest path Windows takes without a prefix,
// 260 characters, and its terminating NUL.
inline constexpr int Wide_Name_Capacity = 261;

// Converts the NUL-terminated UTF-8 text into wide, NUL included. False with
// errno set when it does not fit or is not UTF-8.
bool To_Wide(const char* text, std::span<wchar_t> wide);

}  // namespace platform
