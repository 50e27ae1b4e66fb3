#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace test_support {

// The file at path holds bytes and nothing else; a failure throws.
void Write_File(const std::filesystem::path& path, std::string_view bytes);
// Every byte of the file at path; nothing when nothing is there, and a
// throw when what is there cannot be read.
std::optional<std::string> Read_File(const std::filesystem::path& path);

}  // namespace test_support
