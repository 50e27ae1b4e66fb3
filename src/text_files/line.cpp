#include <cstdlib>
#include <cstring>

#include "failures/kinds.h"
#include "text_files/line.h"

namespace text_files {

void Raise_Line_Storage_Exhausted() {
  failures::Raise_Exception(failures::Storage_Error, "line storage exhausted");
}

void Line::Free_Storage() noexcept {
  if (Is_In_Place()) return;
  std::free(bytes_);
  bytes_ = in_place_;
  capacity_ = Held_In_Place;
}

void Line::Reallocate(std::size_t capacity) {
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
