#include "failures/kinds.h"
#include "text_files/internal.h"

namespace text_files {

namespace {

// A line of up to this many bytes is written to the stream in one fwrite
// together with its terminator; a longer one in exactly two.
constexpr std::size_t Joined_Part = 512;

// The bytes before the joined part, which are written on their own.
std::size_t Head_Length(std::size_t line_length) {
  return line_length > Joined_Part ? line_length - Joined_Part : 0;
}

// head is empty for a line that fits the joined part; rest ends in the
// line's terminator.
void Put_Parts(Text_File file, std::string_view head, std::string_view rest) {
  Write_Buf(file, head.data(), head.size());
  // Counted between the two, so that the line count distinguishes which write
  // failed.
  Increment(file->line_number);
  Write_Buf(file, rest.data(), rest.size());
  file->column_number = 1;
}

}  // namespace

void Put_Line(Text_File file, const Line& line) {
  Check_Write_Status(file);
  // Built from pointers rather than by substr, which would bring the
  // library's out-of-range failure, and its strings, into the program.
  const std::string_view terminated = line.Terminated();
  const std::size_t head = Head_Length(line.View().size());
  Put_Parts(file, {terminated.data(), head}, {terminated.data() + head, terminated.size() - head});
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
