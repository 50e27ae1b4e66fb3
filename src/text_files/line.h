#pragma once

#include <cstddef>
#include <string_view>

namespace text_files {

inline constexpr char Line_Terminator = '\n';

// One line read from a file: its bytes, without the line terminator, in
// storage of its own that is released with it. A terminator always stands
// right behind the bytes, so that the line goes out with it from where it
// is, without another copy.
class Line {
 public:
  Line() { bytes_[0] = Line_Terminator; }
  Line(Line&& other) noexcept;
  Line& operator=(Line&& other) noexcept;
  ~Line() {
    if (!Is_In_Place()) Release();
  }

  std::string_view View() const { return {bytes_, length_}; }
  // The bytes and the terminator behind them.
  std::string_view Terminated() const { return {bytes_, length_ + 1}; }

  // Makes room for at least capacity bytes, keeping the ones held; raises
  // Storage_Error when the storage cannot be had.
  void Reserve(std::size_t capacity) {
    if (capacity > capacity_) Grow(capacity);
  }
  char* End() { return bytes_ + length_; }
  void Grow_By(std::size_t count) {
    length_ += count;
    bytes_[length_] = Line_Terminator;
  }
  // Empties the line and keeps its storage for the next one, unless that
  // storage is so large that keeping it would hold the memory of one long
  // line for the rest of the copy.
  void Clear() {
    if (capacity_ > Kept_Capacity) Give_Back();
    length_ = 0;
    bytes_[0] = Line_Terminator;
  }

 private:
  // Most lines fit in the first room that a whole-line read offers; held in
  // place, they cost no heap request.
  static constexpr std::size_t Held_In_Place = 500;
  // Growing to this size again costs little beside reading such a line.
  static constexpr std::size_t Kept_Capacity = std::size_t{1} << 20;

  bool Is_In_Place() const { return bytes_ == in_place_; }
  void Take(Line& other) noexcept;
  void Grow(std::size_t capacity);
  void Release() noexcept;
  void Give_Back() noexcept;

  char* bytes_ = in_place_;
  std::size_t length_ = 0;
  // Not counting the place of the terminator, which is always there too.
  std::size_t capacity_ = Held_In_Place;
  char in_place_[Held_In_Place + 1];
};

[[noreturn]] void Raise_Line_Storage_Exhausted();

}  // namespace text_files
