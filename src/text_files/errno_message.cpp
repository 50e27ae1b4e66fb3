/*
 * Words system error numbers as message text and raises Device_Error, either with that text or
 * with just the place of the failed check.
 */
#include <charconv>
#include <cstdio>

#include "failures/kinds.h"
#include "text_files/internal.h"

namespace text_files {

failures::Message_Text Errno_Message(int error_number) {
  if (const char* text = platform::Error_Text(error_number)) return {text};
  // An int of 32 bits needs at most 11 characters, sign included; 5 without a system text gives
  // "errno = 5".
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, error_number).ptr;
  return {"errno = ", std::string_view(digits, end)};
}

failures::Message_Text Errno_Message(std::string_view name, int error_number) {
  return {name, ": ", Errno_Message(error_number).View()};
}

void Raise_Device_Error(Text_File file, int error_number) {
  // Close passes null, its stream being closed already.
  if (file != nullptr) std::clearerr(file->stream);
  failures::Raise_Exception(failures::io_failures::Device_Error, Errno_Message(error_number));
}

void Raise_Stream_Error(Text_File file, std::source_location where) {
  std::clearerr(file->stream);
  failures::Raise_At(failures::io_failures::Device_Error, where);
}

}  // namespace text_files
