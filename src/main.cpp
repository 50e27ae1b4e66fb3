// The copy driver: input.txt to output.txt and to standard output, line by
// line. The end of the input is the normal end of the copy; every other
// failure is left to the run frame.
#include "failures/kinds.h"
#include "run_frame/run_frame.h"
#include "text_files/text_file.h"

namespace linecopy {

void main() {
  using namespace text_files;
  Text_File Input = nullptr;
  Text_File Output = nullptr;
  try {
    // The input is opened first, so that a missing one leaves output.txt
    // untouched.
    Open(Input, File_Mode::In_File, "input.txt", "");
    Create(Output, File_Mode::Out_File, "output.txt", "");
    // One line's buffer serves every line.
    Line line;
    for (;;) {
      Get_Line(Input, line);
      Put_Line(Output, line);
      Put_Line(line);
    }
  } catch (const failures::Exception_Occurrence& failure) {
    if (!failure.Is(failures::io_failures::End_Error)) throw;
    if (Is_Open(Input)) Close(Input);
    if (Is_Open(Output)) Close(Output);
  }
}

}  // namespace linecopy
