#pragma once

#include <cstddef>
#include <string>

namespace test_support {

// Ordinary bytes whose period (37) lines up with no chunk or buffer size
// of the reader, so that a chunk delivered twice, lost or misordered shows.
std::string Pattern(std::size_t length);

}  // namespace test_support
