#include <cstring>

#include "failures/kinds.h"
#include "platform/platform.h"
#include "text_files/line.h"

namespace text_files {

void Raise_Line_Storage_Exhausted() {
  failures::Raise_Exception(failures::Storage_Error, "line storage exhausted");
}

void Line::Free_Storage() noexcept {
  if (Is_In_Place()) return;
  platform::Release_Block(bytes_);
  bytes_ = in_place_;
  capacity_ = First_Capacity;
}

// Every size includes the terminator's byte. The block grows without holding
// the line's bytes twice, so that one long line takes about its own length in
// memory.
void Line::Reallocate(std::size_t capacity) {
  char* const grown =
      platform::Grow_Block(Is_In_Place() ? nullptr : bytes_, capacity + 1, Longest_Line + 1);
  if (grown == nullptr) Raise_Line_Storage_Exhausted();
  if (Is_In_Place()) std::memcpy(grown, in_place_, length_ + 1);
  bytes_ = grown;
  capacity_ = capacity;
}

}  // namespace text_files
