/*
 * Every way of raising ends in the one throw of an Exception_Occurrence, which keeps the kind's
 * address, so a kind must outlive its handling.
 */
#include <charconv>

#include "failures/failure.h"

namespace failures {

void Raise_Exception(const Exception_Data& kind, const Message_Text& message) {
  throw Exception_Occurrence{&kind, message};
}

void Raise_Exception(const Exception_Data& kind, std::string_view message) {
  Raise_Exception(kind, Message_Text{message});
}

void Raise_At(const Exception_Data& kind, std::source_location where) {
  std::string_view file = where.file_name();
  if (const std::size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  char line[16];
  const char* end = std::to_chars(line, line + sizeof line, where.line()).ptr;
  Raise_Exception(kind, Message_Text{file, ":", std::string_view(line, end)});
}

}  // namespace failures
