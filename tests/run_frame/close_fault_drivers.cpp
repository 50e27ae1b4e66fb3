#include "close_fault_drivers.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "failures/kinds.h"
#include "heap_exhaustion.h"
#include "made_file.h"
#include "plain_faults.h"
#include "text_files/line.h"
#include "text_files/text_file.h"

// The C library's free, taken by the C library's own calls as well (glibc
// lets a program replace it), and the program's calls of fclose and of the
// allocation of a thrown failure, bound here by the linker's --wrap.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-inconsistent-declaration-parameter-name)
extern "C" {
void __libc_free(void* block);
int __real_fclose(std::FILE* stream);
void* __real___cxa_allocate_exception(std::size_t size) noexcept;
}
// NOLINTEND(bugprone-reserved-identifier,readability-inconsistent-declaration-parameter-name)

namespace frame_driver {

namespace {

using namespace failures;

// Each fault is a call through a null pointer, as from inside the C
// library: nothing is unwound, and the fault is reported where it happened.
const void* fault_after_freeing = nullptr;
const std::FILE* fault_after_closing = nullptr;
// How many failures are still allocated before the allocation of one
// faults; none is counted while it is 0.
unsigned failures_before_the_faulting_one = 0;

void Free_Then_Fault_If_Due(void* block) {
  __libc_free(block);
  if (block != nullptr && block == fault_after_freeing) Call(0);
}

int Close_Then_Fault_If_Due(std::FILE* stream) {
  const int result = __real_fclose(stream);
  if (stream == fault_after_closing) Call(0);
  return result;
}

// The heap's bookkeeping goes unreadable, and the allocation faults inside
// the C library.
void* Allocate_Failure_Or_Fault(std::size_t size) {
  if (failures_before_the_faulting_one != 0 && --failures_before_the_faulting_one == 0) {
    Make_The_Heap_Unreadable();
  }
  return __real___cxa_allocate_exception(size);
}

const char* Made_File_Name() {
  const char* name = std::getenv("RUN_FRAME_FILE");
  if (name == nullptr) std::abort();
  return name;
}

// Where the fault comes in the stream's fclose.
enum class Fault_Point : unsigned char {
  After_Freeing_The_Buffer,
  After_Freeing_The_Stream,
  After_Fclose
};

void Fault_In_The_Close_Of(text_files::Text_File file, Fault_Point point) {
  std::FILE* const stream = file->stream;
  switch (point) {
    case Fault_Point::After_Freeing_The_Buffer:
      // The C library's own buffer, which it has by the first read or write.
      if (stream->_IO_buf_base == nullptr) std::abort();
      fault_after_freeing = stream->_IO_buf_base;
      return;
    case Fault_Point::After_Freeing_The_Stream:
      fault_after_freeing = stream;
      return;
    case Fault_Point::After_Fclose:
      fault_after_closing = stream;
      return;
  }
}

// The made file, open with its two lines, as output.txt.
text_files::Text_File Output_With_Lines() {
  text_files::Text_File file = nullptr;
  text_files::Create(file, text_files::File_Mode::Out_File, Made_File_Name());
  text_files::Put_Line(file, "first line");
  text_files::Put_Line(file, "second line");
  return file;
}

// An input of two lines, open and read from, as input.txt, and opened
// before the made file, as input.txt is before output.txt: the closing
// closes the made file first.
text_files::Text_File Input_Read_From() {
  const char* const name = "two_lines.txt";
  const std::string lines = "one\ntwo\n";
  std::FILE* input = std::fopen(name, "w");
  if (input == nullptr || std::fwrite(lines.data(), 1, lines.size(), input) != lines.size() ||
      std::fclose(input) != 0) {
    std::abort();
  }
  text_files::Text_File file = nullptr;
  text_files::Open(file, text_files::File_Mode::In_File, name);
  text_files::Line line;
  text_files::Get_Line(file, line);
  return file;
}

template <Fault_Point point>
void Output_Faults_In_The_Drivers_Close() {
  text_files::Text_File output = Output_With_Lines();
  Fault_In_The_Close_Of(output, point);
  text_files::Close(output);
}

template <Fault_Point point>
void Output_Faults_In_The_Closing() {
  Fault_In_The_Close_Of(Output_With_Lines(), point);
  Raise_Exception(io_failures::Device_Error, "first");
}

template <Fault_Point point>
void Input_Faults_In_The_Drivers_Close() {
  text_files::Text_File input = Input_Read_From();
  Output_With_Lines();
  Fault_In_The_Close_Of(input, point);
  text_files::Close(input);
}

template <Fault_Point point>
void Input_Faults_In_The_Closing() {
  Fault_In_The_Close_Of(Input_Read_From(), point);
  Output_With_Lines();
  Raise_Exception(io_failures::Device_Error, "first");
}

// The closing's close fails, as a flush to a full device does, and then
// the heap faults in the allocation of the closing's own failure: the
// third failure from here, after the driver's and the close's.
void Closing_Fails_And_Its_Failure_Faults_When_Allocated() {
  text_files::Text_File full = nullptr;
  text_files::Create(full, text_files::File_Mode::Out_File, "/dev/full");
  text_files::Put_Line(full, "lost");
  failures_before_the_faulting_one = 3;
  Raise_Exception(io_failures::Device_Error, "first");
}

using enum Fault_Point;

const Driver Drivers[] = {
    {"output_faults_after_fclose_frees_its_buffer_in_the_drivers_close",
     Output_Faults_In_The_Drivers_Close<After_Freeing_The_Buffer>},
    {"output_faults_after_fclose_frees_it_in_the_drivers_close",
     Output_Faults_In_The_Drivers_Close<After_Freeing_The_Stream>},
    {"output_faults_after_fclose_in_the_drivers_close",
     Output_Faults_In_The_Drivers_Close<After_Fclose>},
    {"output_faults_after_fclose_frees_its_buffer_in_the_closing",
     Output_Faults_In_The_Closing<After_Freeing_The_Buffer>},
    {"output_faults_after_fclose_frees_it_in_the_closing",
     Output_Faults_In_The_Closing<After_Freeing_The_Stream>},
    {"output_faults_after_fclose_in_the_closing", Output_Faults_In_The_Closing<After_Fclose>},
    {"input_faults_after_fclose_frees_its_buffer_in_the_drivers_close",
     Input_Faults_In_The_Drivers_Close<After_Freeing_The_Buffer>},
    {"input_faults_after_fclose_frees_it_in_the_drivers_close",
     Input_Faults_In_The_Drivers_Close<After_Freeing_The_Stream>},
    {"input_faults_after_fclose_in_the_drivers_close",
     Input_Faults_In_The_Drivers_Close<After_Fclose>},
    {"input_faults_after_fclose_frees_its_buffer_in_the_closing",
     Input_Faults_In_The_Closing<After_Freeing_The_Buffer>},
    {"input_faults_after_fclose_frees_it_in_the_closing",
     Input_Faults_In_The_Closing<After_Freeing_The_Stream>},
    {"input_faults_after_fclose_in_the_closing", Input_Faults_In_The_Closing<After_Fclose>},
    {"closing_fails_and_its_failure_faults_when_allocated",
     Closing_Fails_And_Its_Failure_Faults_When_Allocated},
};

}  // namespace

std::span<const Driver> Close_Fault_Drivers() {
  return Drivers;
}

}  // namespace frame_driver

// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {

void free(void* block) noexcept {
  frame_driver::Free_Then_Fault_If_Due(block);
}

int __wrap_fclose(std::FILE* stream) {
  return frame_driver::Close_Then_Fault_If_Due(stream);
}

void* __wrap___cxa_allocate_exception(std::size_t size) noexcept {
  return frame_driver::Allocate_Failure_Or_Fault(size);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier)
