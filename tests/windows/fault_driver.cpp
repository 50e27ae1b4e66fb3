// A stand-in for the copy driver in the Windows build: the run frame around
// it is the real program's, and RUN_FRAME_DRIVER chooses the fault
// it makes, from its own table or from the table of single x86
// instructions that the Linux frame driver runs too; the drivers that write
// lines write them to RUN_FRAME_FILE, as the Linux ones do. Every driver runs
// with an object whose clean-up writes "clean-up" to standard output, so
// that a test sees whether the frames' clean-up actions ran.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "driver.h"
#include "failures/failure.h"
#include "failures/kinds.h"
#include "fclose_faults.h"
#include "plain_faults.h"
#include "run_frame/run_frame.h"
#include "text_files/text_file.h"
#include "text_lines.h"
#include "x86/instruction_faults.h"

namespace fault_driver {

namespace {

struct Clean_Up_Marker {
  const char* text = "clean-up\n";
  ~Clean_Up_Marker() { std::fputs(text, stdout); }
};

// The made file's two lines, still in the file's buffer when the driver
// faults; the file is left open, for the program's end to flush.
using frame_driver::Output_With_Lines;

// The made file, with its two lines in a buffer of the driver's own, which
// is then made unreadable: the C runtime's flush, which turns each LF into
// CR LF as it reads the buffer, faults there. A handler of the driver's,
// ahead of the program's, makes the buffer readable again at that first
// fault and passes it on, so that exit can still flush the lines.
constexpr std::size_t Buffer_Size = 4096;
char* faulting_buffer = nullptr;

LONG CALLBACK Make_The_Buffer_Readable(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  DWORD old_protection = 0;
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
    const auto address = static_cast<std::uintptr_t>(record.ExceptionInformation[1]);
    const auto buffer = reinterpret_cast<std::uintptr_t>(faulting_buffer);
    if (address >= buffer && address < buffer + Buffer_Size) {
      VirtualProtect(faulting_buffer, Buffer_Size, PAGE_READWRITE, &old_protection);
    }
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

void Write_Lines_Through_A_Buffer_That_Faults_Once() {
  const char* name = std::getenv("RUN_FRAME_FILE");
  if (name == nullptr) std::abort();
  text_files::Text_File file = nullptr;
  text_files::Create(file, text_files::File_Mode::Out_File, name);
  faulting_buffer = static_cast<char*>(
      VirtualAlloc(nullptr, Buffer_Size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (faulting_buffer == nullptr ||
      std::setvbuf(file->stream, faulting_buffer, _IOFBF, Buffer_Size) != 0) {
    std::abort();
  }
  test_support::Put_Text_Line(file, "first line");
  test_support::Put_Text_Line(file, "second line");
  DWORD old_protection = 0;
  if (AddVectoredExceptionHandler(1, Make_The_Buffer_Readable) == nullptr ||
      !VirtualProtect(faulting_buffer, Buffer_Size, PAGE_NOACCESS, &old_protection)) {
    std::abort();
  }
}

// "first", then a line of 1,000 bytes, which takes two writes: its
// first 488 bytes, then the last 512 with the terminator. The made file's
// buffer holds the first line, the first write and 100 bytes of the
// second; the rest of its page is read-only, and the page above it
// inaccessible, so that the C runtime's copy into the buffer faults below
// no readable memory. "third" is never written.
void Fault_In_The_Second_Write_Of_A_Long_Line() {
  const char* name = std::getenv("RUN_FRAME_FILE");
  if (name == nullptr) std::abort();
  text_files::Text_File file = nullptr;
  text_files::Create(file, text_files::File_Mode::Out_File, name);
  constexpr std::size_t Page = 4096;
  constexpr std::size_t Writable = std::string_view("first\n").size() + 488 + 100;
  auto* const pages =
      static_cast<char*>(VirtualAlloc(nullptr, 3 * Page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  char* const read_only = pages + Page;
  DWORD old_protection = 0;
  if (pages == nullptr ||
      std::setvbuf(file->stream, read_only - Writable, _IOFBF, Writable + Page) != 0 ||
      !VirtualProtect(read_only, Page, PAGE_READONLY, &old_protection) ||
      !VirtualProtect(read_only + Page, Page, PAGE_NOACCESS, &old_protection)) {
    std::abort();
  }
  test_support::Put_Text_Line(file, "first");
  test_support::Put_Text_Line(file, std::string(1000, 'x'));
  test_support::Put_Text_Line(file, "third");
}

// A fault's code where no instruction of 64-bit code produces it.
__attribute__((noinline)) void Raise(std::uint32_t code) {
  RaiseException(code, 0, 0, nullptr);
}

using frame_driver::Below_Readable_Page;
using frame_driver::Call;
using frame_driver::Data_Pages;
using frame_driver::Divide_By_Zero;
using frame_driver::Driver;
using frame_driver::Load_From;
using frame_driver::Read_Into_Unwritable_Memory;
using frame_driver::Sort_With_A_Null_Comparison;
using frame_driver::Use_Stack;
using frame_driver::Write_From_Unreadable_Memory;

const Driver Drivers[] = {
    // Raised: under wine a misaligned load with alignment checking turned
    // on does not fault.
    {"raise_datatype_misalignment", [] { Raise(0x80000002); }},
    {"aligned_below_readable", [] { Load_From(Below_Readable_Page(4)); }},
    {"unaligned_below_readable", [] { Load_From(Below_Readable_Page(3)); }},
    {"null_load", [] { Load_From(nullptr); }},
    {"raise_noncontinuable_exception", [] { Raise(0xC0000025); }},
    {"raise_invalid_disposition", [] { Raise(0xC0000026); }},
    {"raise_array_bounds_exceeded", [] { Raise(0xC000008C); }},
    {"divide_by_zero", [] { Divide_By_Zero(); }},
    {"raise_integer_overflow", [] { Raise(0xC0000095); }},
    {"stack_overflow", [] { Use_Stack(std::numeric_limits<std::size_t>::max()); }},
    // The clean-up actions of the faulting frame itself run too.
    {"fault_in_frame_with_clean_up",
     [] {
       const Clean_Up_Marker inner{"inner clean-up\n"};
       volatile int zero = 0;
       volatile int quotient = 1 / zero;
       (void)quotient;
     }},
    // A fault caught by the driver leaves the next one to be caught again.
    {"fault_after_fault",
     [] {
       try {
         Divide_By_Zero();
       } catch (const failures::Exception_Occurrence&) {
       }
       Load_From(nullptr);
     }},
    // Code without unwind information, reached after lines were written.
    {"null_call",
     [] {
       Output_With_Lines();
       Call(0);
     }},
    {"data_call",
     [] {
       Output_With_Lines();
       Call(Data_Pages());
     }},
    {"raise_unmapped_code", [] { Raise(0xE0000042); }},
    {"c_runtime_write",
     [] {
       Output_With_Lines();
       Write_From_Unreadable_Memory();
     }},
    {"c_runtime_read",
     [] {
       Output_With_Lines();
       Read_Into_Unwritable_Memory();
     }},
    {"c_runtime_sort",
     [] {
       Output_With_Lines();
       Sort_With_A_Null_Comparison();
     }},
    {"closing_flush_faults_after_raise",
     [] {
       Write_Lines_Through_A_Buffer_That_Faults_Once();
       failures::Raise_Exception(failures::io_failures::Device_Error, "first");
     }},
    {"second_write_of_a_long_line_faults", Fault_In_The_Second_Write_Of_A_Long_Line},
    {"closing_flush_faults_after_c_runtime_fault",
     [] {
       Write_Lines_Through_A_Buffer_That_Faults_Once();
       Write_From_Unreadable_Memory();
     }},
};

}  // namespace

}  // namespace fault_driver

namespace linecopy {

void main() {
  const char* selected = std::getenv("RUN_FRAME_DRIVER");
  for (const auto drivers :
       {std::span<const frame_driver::Driver>(fault_driver::Drivers),
        frame_driver::Instruction_Fault_Drivers(), frame_driver::Fclose_Fault_Drivers()}) {
    for (const frame_driver::Driver& driver : drivers) {
      if (selected != nullptr && driver.name == selected) {
        const fault_driver::Clean_Up_Marker marker;
        driver.run();
        return;
      }
    }
  }
  std::abort();
}

}  // namespace linecopy
