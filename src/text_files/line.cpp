#include <cstdlib>
#include <cstring>

#include "failures/kinds.h"
#include "text_files/line.h"

namespace text_files {

void Line::Take(Line& other) noexcept {
  length_ = other.length_;
  if (other.Is_In_Place()) {
    std::memcpy(in_place_, other.in_place_, length_ + 1);
    bytes_ = in_place_;
    capacity_ = Held_In_Place;
  } else {
    bytes_ = other.bytes_;
    capacity_ = other.capacity_;
  }
  other.bytes_ = other.in_place_;
  other.capacity_ = Held_In_Place;
  other.Clear();
}

Line::Line(Line&& other) noexcept {
  Take(other);
}

Line& Line::operator=(Line&& other) noexcept {
  if (this != &other) {
    if (!Is_In_Place()) std::free(bytes_);
    Take(other);
  }
  return *this;
}

void Raise_Line_Storage_Exhausted() {
  failures::Raise_Exception(failures::Storage_Error, "line storage exhausted");
}

void Line::Release() noexcept {
  std::free(bytes_);
}

void Line::Give_Back() noexcept {
  Release();
  bytes_ = in_place_;
  capacity_ = Held_In_Place;
}

void Line::Grow(std::size_t capacity) {
  // Large blocks grow in place where the heap can manage it, and pages not
  // yet written are never touched.
  const std::size_t size = capacity + 1;
  void* grown = Is_In_Place() ? std::malloc(size) : std::realloc(bytes_, size);
  if (grown == nullptr) Raise_Line_Storage_Exhausted();
  if (Is_In_Place()) std::memcpy(grown, in_place_, length_ + 1);
  bytes_ = static_cast<char*>(grown);
  capacity_ = capacity;
}

}  // namespace text_files
