/*
 * Repeats a fixed run of 37 characters from its start, so that index 37 holds 'a' again.
 */
#include "pattern.h"

#include <string_view>

namespace test_support {

std::string Pattern(std::size_t length) {
  static constexpr std::string_view Period = "abcdefghijklmnopqrstuvwxyz0123456789-";
  std::string bytes(length, ' ');
  for (std::size_t index = 0; index < length; ++index) bytes[index] = Period[index % Period.size()];
  return bytes;
}

}  // namespace test_support
