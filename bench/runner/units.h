// Sizes as the report prints them.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;
constexpr std::uint64_t GiB = 1024 * MiB;

inline double In_MiB(std::uint64_t bytes) {
  return static_cast<double>(bytes) / MiB;
}

// "24 B", "256 KiB", "64 MiB", "1 GiB".
std::string Size_Text(std::uint64_t bytes);

}  // namespace bench
