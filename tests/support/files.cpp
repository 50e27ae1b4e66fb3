/*
 * Reads and writes whole files in binary mode, so that no line ending is translated, and turns
 * failures into exceptions that carry errno.
 */
#include "files.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace test_support {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

}  // namespace

void Write_File(const fs::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  file.close();
  if (!file) Fail("cannot write", path);
}

std::optional<std::string> Read_File(const fs::path& path) {
  std::error_code error;
  // The link itself is looked at, not its target: a dangling symlink counts as there and throws
  // below.
  if (!fs::exists(fs::symlink_status(path, error))) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("cannot read", path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace test_support
