#include "c_library_heap_drivers.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "failures/kinds.h"
#include "fclose_faults.h"
#include "heap_exhaustion.h"
#include "plain_faults.h"
#include "text_files/text_file.h"
#include "text_lines.h"

// The free that this program's replaces for every caller, the C library's
// own calls included (glibc lets a program do so), which the build names:
// the C library's, or the address sanitizer's that replaces it. And the
// program's allocation of a thrown failure, bound here by the linker's
// --wrap.
extern "C" {
void Replaced_Free(void* block) noexcept asm(LINECOPY_REPLACED_FREE);
void* __real___cxa_allocate_exception(std::size_t size) noexcept;
}

namespace frame_driver {

namespace {

using namespace failures;

// A call through a null pointer after the block is freed, as from
// inside the C library: nothing there to unwind from.
const void* fault_after_freeing = nullptr;
// How many failures are still allocated before the allocation of one
// faults; none is counted while it is 0.
unsigned failures_before_the_faulting_one = 0;

void Free_Then_Fault_If_Due(void* block) {
  Replaced_Free(block);
  if (block != nullptr && block == fault_after_freeing) Call(0);
}

// The heap's bookkeeping goes unreadable, and the allocation faults inside
// the C library.
void* Allocate_Failure_Or_Fault(std::size_t size) {
  if (failures_before_the_faulting_one != 0 && --failures_before_the_faulting_one == 0) {
    Make_The_Heap_Unreadable();
  }
  return __real___cxa_allocate_exception(size);
}

enum class Freed : unsigned char { Buffer, Stream };

// The C library's own buffer, which the stream allocates at its first read
// or write, or the stream itself: fclose frees the one, then the other.
void Fault_After_Fclose_Frees(text_files::Text_File file, Freed freed) {
  std::FILE* const stream = file->stream;
  if (stream->_IO_buf_base == nullptr) std::abort();
  fault_after_freeing = freed == Freed::Buffer ? static_cast<void*>(stream->_IO_buf_base) : stream;
}

template <Freed freed>
void Output_Faults_In_The_Drivers_Close() {
  text_files::Text_File output = Output_With_Lines();
  Fault_After_Fclose_Frees(output, freed);
  text_files::Close(output);
}

template <Freed freed>
void Output_Faults_In_The_Closing() {
  Fault_After_Fclose_Frees(Output_With_Lines(), freed);
  Raise_Exception(io_failures::Device_Error, "first");
}

template <Freed freed>
void Input_Faults_In_The_Drivers_Close() {
  text_files::Text_File input = Input_Read_From();
  Output_With_Lines();
  Fault_After_Fclose_Frees(input, freed);
  text_files::Close(input);
}

template <Freed freed>
void Input_Faults_In_The_Closing() {
  Fault_After_Fclose_Frees(Input_Read_From(), freed);
  Output_With_Lines();
  Raise_Exception(io_failures::Device_Error, "first");
}

// The closing's close fails, as a flush to a full device does, and then
// the heap faults in the allocation of the closing's own failure: the
// third failure from here, after the driver's and the close's.
void Closing_Fails_And_Its_Failure_Faults_When_Allocated() {
  text_files::Text_File full = nullptr;
  text_files::Create(full, text_files::File_Mode::Out_File, "/dev/full");
  test_support::Put_Text_Line(full, "lost");
  failures_before_the_faulting_one = 3;
  Raise_Exception(io_failures::Device_Error, "first");
}

const Driver Drivers[] = {
    {"output_faults_after_fclose_frees_its_buffer_in_the_drivers_close",
     Output_Faults_In_The_Drivers_Close<Freed::Buffer>},
    {"output_faults_after_fclose_frees_it_in_the_drivers_close",
     Output_Faults_In_The_Drivers_Close<Freed::Stream>},
    {"output_faults_after_fclose_frees_its_buffer_in_the_closing",
     Output_Faults_In_The_Closing<Freed::Buffer>},
    {"output_faults_after_fclose_frees_it_in_the_closing",
     Output_Faults_In_The_Closing<Freed::Stream>},
    {"input_faults_after_fclose_frees_its_buffer_in_the_drivers_close",
     Input_Faults_In_The_Drivers_Close<Freed::Buffer>},
    {"input_faults_after_fclose_frees_it_in_the_drivers_close",
     Input_Faults_In_The_Drivers_Close<Freed::Stream>},
    {"input_faults_after_fclose_frees_its_buffer_in_the_closing",
     Input_Faults_In_The_Closing<Freed::Buffer>},
    {"input_faults_after_fclose_frees_it_in_the_closing",
     Input_Faults_In_The_Closing<Freed::Stream>},
    {"closing_fails_and_its_failure_faults_when_allocated",
     Closing_Fails_And_Its_Failure_Faults_When_Allocated},
};

}  // namespace

std::span<const Driver> C_Library_Heap_Drivers() {
  return Drivers;
}

}  // namespace frame_driver

extern "C" {

// The C library's free by the name that it binds to, not its own
// declaration's: this one replaces it.
void Free_In_The_Place_Of_The_C_Librarys(void* block) noexcept asm("free");
void Free_In_The_Place_Of_The_C_Librarys(void* block) noexcept {
  frame_driver::Free_Then_Fault_If_Due(block);
}

void* __wrap___cxa_allocate_exception(std::size_t size) noexcept {
  return frame_driver::Allocate_Failure_Or_Fault(size);
}

}  // extern "C"
