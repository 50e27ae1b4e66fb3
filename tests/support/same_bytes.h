// The suites' one way to compare bytes: a difference is reported as the
// lengths, the first byte that differs and the bytes around it, escaped,
// so that a failure with inputs of megabytes still reads in a few lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace test_support {

testing::AssertionResult Same_Bytes(std::string_view expected, std::string_view actual);

// A file's bytes, or that there is no such file.
testing::AssertionResult Same_Contents(const std::optional<std::string>& expected,
                                       const std::optional<std::string>& actual);

// Byte strings one after another (the lines read, the requests written):
// their numbers, then the first one that differs.
testing::AssertionResult Same_Entries(const std::vector<std::string>& expected,
                                      const std::vector<std::string>& actual);

}  // namespace test_support
