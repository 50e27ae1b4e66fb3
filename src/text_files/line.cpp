#include <utility>

#include "failures/kinds.h"
#include "platform/platform.h"
#include "text_files/line.h"

namespace text_files {

Line::Line(Line&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Line& Line::operator=(Line&& other) noexcept {
  std::swap(bytes_, other.bytes_);
  std::swap(length_, other.length_);
  std::swap(capacity_, other.capacity_);
  return *this;
}

void Raise_Line_Storage_Exhausted() {
  failures::Raise_Exception(failures::Storage_Error, "line storage exhausted");
}

Line::~Line() {
  platform::Release(bytes_);
}

void Line::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  // Large blocks grow in place where the heap can manage it, and pages not
  // yet written are never touched.
  void* grown = platform::Reallocate(bytes_, capacity);
  if (grown == nullptr) Raise_Line_Storage_Exhausted();
  bytes_ = static_cast<char*>(grown);
  capacity_ = capacity;
}

}  // namespace text_files
