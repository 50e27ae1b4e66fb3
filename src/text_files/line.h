#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace text_files {

inline constexpr char Line_Terminator = '\n';
// A line's length is a 32-bit count.
inline constexpr std::size_t Longest_Line = std::numeric_limits<std::int32_t>::max();
// What the first bounded read of a whole-line read may store, and the least
// that every later one may.
inline constexpr std::size_t First_Capacity = 500;

// One line read from a file: its bytes, without the line terminator, in a
// buffer of its own that is freed with it. A terminator always stands right
// behind the bytes, so that the line is written with it from its own buffer,
// without another copy. One line serves every line of a copy, so it is neither
// copied nor moved.
class Line {
 public:
  Line() { bytes_[0] = Line_Terminator; }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  ~Line() { Free_Storage(); }

  std::string_view View() const { return {bytes_, length_}; }
  // The bytes and the terminator behind them.
  std::string_view Terminated() const { return {bytes_, length_ + 1}; }

  // Empties the line for the next one. A buffer so large that keeping it would
  // hold the memory of one long line for the rest of the copy is freed; any
  // other is kept for the next line.
  void Empty_For_Next_Line() {
    if (capacity_ > Kept_Capacity) Free_Storage();
    length_ = 0;
    bytes_[0] = Line_Terminator;
  }

  // Reserves at least capacity bytes, at most Longest_Line, keeping the ones
  // held; raises Storage_Error when the allocation fails.
  void Ensure_Capacity(std::size_t capacity) {
    if (capacity > capacity_) Reallocate(capacity);
  }
  // Where bytes that continue the line are written, up to the capacity.
  char* End() { return bytes_ + length_; }
  // The count bytes written at End() become part of the line.
  void Append_Written(std::size_t count) {
    length_ += count;
    bytes_[length_] = Line_Terminator;
  }

 private:
  // Growing to this size again costs little beside reading such a line.
  static constexpr std::size_t Kept_Capacity = std::size_t{1} << 20;

  bool Is_In_Place() const { return bytes_ == in_place_; }
  void Reallocate(std::size_t capacity);
  // Frees the heap buffer and returns to the inline one; the bytes held are
  // dropped.
  void Free_Storage() noexcept;

  char* bytes_ = in_place_;
  std::size_t length_ = 0;
  // Not counting the terminator's byte, which is always reserved too.
  std::size_t capacity_ = First_Capacity;
  // Most lines fit in the first bounded read of a whole-line read; held in this
  // inline buffer, they cost no heap allocation.
  char in_place_[First_Capacity + 1];
};

[[noreturn]] void Raise_Line_Storage_Exhausted();

}  // namespace text_files
