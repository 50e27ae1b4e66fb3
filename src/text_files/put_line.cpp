#include <cstring>

#include "failures/kinds.h"
#include "text_files/steps.h"

namespace text_files {

namespace {

// A line of up to this many bytes reaches the stream in one request
// together with its terminator; a longer one in exactly two.
constexpr std::size_t Joined_Part = 512;

}  // namespace

void Put_Line(Text_File file, std::string_view item) {
  Check_Write_Status(file);
  std::string_view rest = item;
  if (item.size() > Joined_Part) {
    Write_Buf(file, item.data(), item.size() - Joined_Part);
    rest = item.substr(item.size() - Joined_Part);
  }
  char joined[Joined_Part + 1];
  std::memcpy(joined, rest.data(), rest.size());
  joined[rest.size()] = Line_Terminator;
  Increment(file->line_number);
  Write_Buf(file, joined, rest.size() + 1);
  file->column_number = 1;
}

void Put_Line(std::string_view item) {
  Put_Line(Current_Output, item);
}

void New_Line(Text_File file, Count spacing) {
  Check_Write_Status(file);
  if (spacing < 1) failures::Raise_Exception(failures::Constraint_Error, "spacing below 1");
  for (Count written = 0; written < spacing; ++written) {
    Putc(Line_Terminator, file);
    Increment(file->line_number);
  }
  file->column_number = 1;
}

}  // namespace text_files
