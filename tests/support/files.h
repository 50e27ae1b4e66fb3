#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace test_support {

// Writes the file at path to hold exactly bytes; throws on failure.
void Write_File(const std::filesystem::path& path, std::string_view bytes);
// Every byte of the file at path; nullopt when no file exists, and throws
// when one exists but cannot be read.
std::optional<std::string> Read_File(const std::filesystem::path& path);

}  // namespace test_support
