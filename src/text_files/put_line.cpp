#include <cstring>

#include "failures/kinds.h"
#include "text_files/steps.h"

namespace text_files {

namespace {

// A line of up to this many bytes reaches the stream in one request
// together with its terminator; a longer one in exactly two.
constexpr std::size_t Joined_Part = 512;

// head is empty for a line that fits the joined part; rest ends in the
// line's terminator.
void Put_Parts(Text_File file, std::string_view head, std::string_view rest) {
  Write_Buf(file, head.data(), head.size());
  Increment(file->line_number);
  Write_Buf(file, rest.data(), rest.size());
  file->column_number = 1;
}

}  // namespace

void Put_Line(Text_File file, std::string_view item) {
  Check_Write_Status(file);
  const std::size_t head = item.size() > Joined_Part ? item.size() - Joined_Part : 0;
  // The rest is counted from the head so that the compiler cannot bound it
  // and leaves the copy to the library's memcpy: the string instruction it
  // puts in place of a copy of bounded size is slow for short lines.
  const std::size_t rest = item.size() - head;
  char joined[Joined_Part + 1];
  std::memcpy(joined, item.data() + head, rest);
  joined[rest] = Line_Terminator;
  Put_Parts(file, {item.data(), head}, {joined, rest + 1});
}

void Put_Line(std::string_view item) {
  Put_Line(Current_Output, item);
}

void Put_Line(Text_File file, const Line& line) {
  Check_Write_Status(file);
  const std::string_view bytes = line.View();
  const std::size_t head = bytes.size() > Joined_Part ? bytes.size() - Joined_Part : 0;
  const std::string_view terminated = line.Terminated();
  Put_Parts(file, {bytes.data(), head}, {terminated.data() + head, terminated.size() - head});
}

void Put_Line(const Line& line) {
  Put_Line(Current_Output, line);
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
