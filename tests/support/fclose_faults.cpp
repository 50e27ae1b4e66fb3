/*
 * Makes a chosen stdio stream fault just after it has really been closed. A driver opens its
 * files, records one file's stream in a shared pointer, then either closes that file itself or
 * raises a failure with both still open. Either way the close reaches the fclose wrapper, which
 * compares its stream with the recorded one.
 */
#include "fclose_faults.h"

#include <cstdlib>
#include <string>

#include "failures/kinds.h"
#include "plain_faults.h"
#include "text_files/line.h"
#include "text_lines.h"

extern "C" {
int __real_fclose(std::FILE* stream);
int __wrap_fclose(std::FILE* stream);
}

namespace frame_driver {

namespace {

using namespace failures;

const std::FILE* fault_after_closing = nullptr;

// Call it while the file is still open, since the stream is read from it here.
void Fault_After_Fclose_Of(text_files::Text_File file) {
  fault_after_closing = file->stream;
}

const Driver Drivers[] = {
    {"output_faults_after_fclose_in_the_drivers_close",
     [] {
       text_files::Text_File output = Output_With_Lines();
       Fault_After_Fclose_Of(output);
       text_files::Close(output);
     }},
    {"output_faults_after_fclose_in_the_closing",
     [] {
       Fault_After_Fclose_Of(Output_With_Lines());
       // Nothing is closed before the raise, so the armed stream is still open when the failure's
       // closing gets to it.
       Raise_Exception(io_failures::Device_Error, "first");
     }},
    {"input_faults_after_fclose_in_the_drivers_close",
     [] {
       text_files::Text_File input = Input_Read_From();
       Output_With_Lines();
       Fault_After_Fclose_Of(input);
       text_files::Close(input);
     }},
    {"input_faults_after_fclose_in_the_closing",
     [] {
       Fault_After_Fclose_Of(Input_Read_From());
       Output_With_Lines();
       Raise_Exception(io_failures::Device_Error, "first");
     }},
};

}  // namespace

std::span<const Driver> Fclose_Fault_Drivers() {
  return Drivers;
}

text_files::Text_File Output_With_Lines() {
  const char* name = std::getenv("RUN_FRAME_FILE");
  if (name == nullptr) std::abort();
  text_files::Text_File file = nullptr;
  text_files::Create(file, text_files::File_Mode::Out_File, name);
  test_support::Put_Text_Line(file, "first line");
  test_support::Put_Text_Line(file, "second line");
  return file;
}

text_files::Text_File Input_Read_From() {
  const char* const name = "two_lines.txt";
  const std::string lines = "one\ntwo\n";
  std::FILE* input = std::fopen(name, "w");
  // This fclose passes through the wrapper too, but the drivers arm a stream only after this
  // function has returned.
  if (input == nullptr || std::fwrite(lines.data(), 1, lines.size(), input) != lines.size() ||
      std::fclose(input) != 0) {
    std::abort();
  }
  text_files::Text_File file = nullptr;
  text_files::Open(file, text_files::File_Mode::In_File, name);
  text_files::Line line;
  // Takes "one" and leaves "two" unread.
  text_files::Get_Line(file, line);
  return file;
}

}  // namespace frame_driver

// A call through a null pointer, as from inside the C library: nothing
// there to unwind from.
int __wrap_fclose(std::FILE* stream) {
  const int result = __real_fclose(stream);
  // The stream is already closed, so its pointer is only compared, not followed.
  if (stream == frame_driver::fault_after_closing) frame_driver::Call(0);
  return result;
}
