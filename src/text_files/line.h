#pragma once

#include <cstddef>
#include <string_view>

namespace text_files {

// One line read from a file: its bytes, without the line terminator, in
// storage of its own that is released with it.
class Line {
 public:
  Line() = default;
  Line(Line&& other) noexcept;
  Line& operator=(Line&& other) noexcept;
  ~Line();

  std::string_view View() const { return {bytes_, length_}; }

  // Makes room for at least capacity bytes, keeping the ones held; raises
  // Storage_Error when the storage cannot be had.
  void Reserve(std::size_t capacity);
  char* End() { return bytes_ + length_; }
  void Grow_By(std::size_t count) { length_ += count; }

 private:
  char* bytes_ = nullptr;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
};

[[noreturn]] void Raise_Line_Storage_Exhausted();

}  // namespace text_files
