#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace test_support {

// Bytes shown with C escapes between double quotes, cut after limit bytes,
// so that any input can stand in a message.
std::string Escaped(std::string_view bytes, std::size_t limit = 200);

}  // namespace test_support
