#include <algorithm>
#include <cstring>

#include "failures/failure.h"

namespace failures {

Message_Text::Message_Text(std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) Append(piece);
}

void Message_Text::Append(std::string_view piece) {
  const std::size_t left = static_cast<std::size_t>(Max_Message_Length - length_);
  const std::size_t taken = std::min(left, piece.size());
  // An empty view may have no bytes at all, and memcpy takes no null source.
  if (taken != 0) std::memcpy(bytes_ + length_, piece.data(), taken);
  length_ += static_cast<int>(taken);
}

}  // namespace failures
