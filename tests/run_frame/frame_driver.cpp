// A stand-in for the copy driver: the run frame around it is the real
// program's, and what the driver does is chosen by RUN_FRAME_DRIVER.
// Some drivers take more settings from the environment:
//   RUN_FRAME_KIND     a kind's own name, e.g. NAME_ERROR
//   RUN_FRAME_MESSAGE  the message of the failure raised
//   RUN_FRAME_FILE     a file that the driver creates
//   RUN_FRAME_BYTES    how much stack the driver uses, or how many bytes
//                      of the report reach standard error
//   RUN_FRAME_REFUSE_PROCESS_VM_READV  when set, the system refuses that
//                      call to the driver, as a seccomp filter may
// Every driver runs with an object whose clean-up writes "clean-up" to
// standard output, so that a test sees whether the frames' clean-up
// actions ran.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <new>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "c_library_heap_drivers.h"
#include "edge_drivers.h"
#include "failures/kinds.h"
#include "faulting_code.h"
#include "fclose_faults.h"
#include "heap_exhaustion.h"
#include "made_file.h"
#include "run_frame/run_frame.h"
#include "text_files/text_file.h"
#include "text_lines.h"

namespace frame_driver {

namespace {

using namespace failures;
using namespace failures::io_failures;

std::string_view Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

const Exception_Data& Kind_Named(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    const Exception_Data* kind;
  } Kinds[] = {
      {"CONSTRAINT_ERROR", &Constraint_Error},
      {"PROGRAM_ERROR", &Program_Error},
      {"STORAGE_ERROR", &Storage_Error},
      {"NAME_ERROR", &Name_Error},
      {"USE_ERROR", &Use_Error},
      {"DEVICE_ERROR", &Device_Error},
      {"END_ERROR", &End_Error},
      {"STATUS_ERROR", &Status_Error},
      {"MODE_ERROR", &Mode_Error},
  };
  for (const auto& entry : Kinds) {
    if (entry.name == name) return *entry.kind;
  }
  std::abort();
}

[[noreturn]] void Raise_Setting() {
  Raise_Exception(Kind_Named(Setting("RUN_FRAME_KIND")), Setting("RUN_FRAME_MESSAGE"));
}

std::size_t Bytes_Setting() {
  return std::stoul(std::string(Setting("RUN_FRAME_BYTES")));
}

const char* File_Setting() {
  const char* name = std::getenv("RUN_FRAME_FILE");
  if (name == nullptr) std::abort();
  return name;
}

// Names the records in the list of open files, head first.
[[noreturn]] void Raise_Open_Files() {
  Message_Text names;
  for (text_files::Text_File file = text_files::Open_Files; file != nullptr; file = file->next) {
    if (names.Length() != 0) names.Append(" ");
    names.Append(file->name);
  }
  Raise_Exception(Program_Error, names);
}

// Each standard descriptor as r (read only), w (write only), rw, or - for
// closed; then the descriptor that the next open gets.
void Describe_Descriptors() {
  std::string description;
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    const int flags = fcntl(descriptor, F_GETFL);
    const int access = flags & O_ACCMODE;
    description += flags == -1 ? "-" : access == O_RDONLY ? "r" : access == O_WRONLY ? "w" : "rw";
    description += ' ';
  }
  const int next = open("/dev/null", O_RDONLY);
  description += std::to_string(next);
  const int file = open(File_Setting(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0 || write(file, description.data(), description.size()) < 0) std::abort();
}

void Create_Unclosed(const char* name) {
  text_files::Text_File file = nullptr;
  text_files::Create(file, text_files::File_Mode::Out_File, name);
}

// Two lines, still in the file's buffer.
void Write_Unclosed(const char* name) {
  text_files::Text_File file = nullptr;
  text_files::Create(file, text_files::File_Mode::Out_File, name);
  test_support::Put_Text_Line(file, "first line");
  test_support::Put_Text_Line(file, "second line");
}

// The numbers of the descriptors open now.
std::set<std::string> Open_Descriptors() {
  std::set<std::string> numbers;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    numbers.insert(entry.path().filename().string());
  }
  return numbers;
}

// Where a division faults, the handler reads its divisor through the
// memory probe, whose pipe, where it takes one, is closed again.
void Catch_Divisions_By_Zero() {
  const std::set<std::string> before = Open_Descriptors();
  for (int round = 0; round < 2; ++round) {
    try {
      Divide_By_Zero();
    } catch (const Exception_Occurrence&) {
    }
  }
  if (Open_Descriptors() != before) Raise_Exception(Program_Error, "a descriptor was left open");
}

// An allocation whose result is not used may be left out altogether.
void Keep(void* block) {
  void* volatile kept = block;
  (void)kept;
}

// Bytes that standard error still accepts before it faults.
std::size_t report_bytes_left = 0;

ssize_t Write_Until_The_Fault(void*, const char* bytes, std::size_t size) {
  for (std::size_t at = 0; at < size; ++at) {
    if (report_bytes_left == 0) Load_From(nullptr);
    --report_bytes_left;
    if (write(STDERR_FILENO, bytes + at, 1) != 1) return -1;
  }
  return static_cast<ssize_t>(size);
}

// From now on standard error is a stream that passes bytes bytes on, one
// write each, and faults at the next one, inside the C library's call.
void Fault_In_Standard_Error_After(std::size_t bytes) {
  report_bytes_left = bytes;
  cookie_io_functions_t functions{};
  functions.write = Write_Until_The_Fault;
  std::FILE* stream = fopencookie(nullptr, "w", functions);
  if (stream == nullptr || std::setvbuf(stream, nullptr, _IONBF, 0) != 0) std::abort();
  stderr = stream;
}

const Driver Drivers[] = {
    {"return", [] {}},
    {"raise", [] { Raise_Setting(); }},
    // More than any address space holds; the compiler is not told so, lest
    // it refuse the size.
    {"bad_alloc",
     [] {
       const volatile std::size_t size = std::numeric_limits<std::size_t>::max() - 4095;
       Keep(::operator new(size));
     }},
    {"exhausted_new",
     [] {
       Exhaust_Heap();
       Keep(new int(1));
     }},
    {"exhausted_raise",
     [] {
       Exhaust_Heap();
       Raise_Setting();
     }},
    {"exhausted_fault",
     [] {
       Exhaust_Heap();
       Load_From(nullptr);
     }},
    {"divide_by_zero", [] { Divide_By_Zero(); }},
    {"throw_standard_exception", [] { throw std::runtime_error("not one of the failures"); }},
    {"throw_int", [] { throw 42; }},
    {"null_load", [] { Load_From(nullptr); }},
    {"aligned_below_readable", [] { Load_From(Below_Readable_Page(4)); }},
    {"unaligned_below_readable", [] { Load_From(Below_Readable_Page(3)); }},
    {"use_stack", [] { Use_Stack(Bytes_Setting()); }},
    {"stack_overflow", [] { Use_Stack(std::numeric_limits<std::size_t>::max()); }},
    {"sent_segmentation_fault", [] { std::raise(SIGSEGV); }},
    // A fault caught by the driver leaves the next one of the same kind to be
    // caught again.
    {"fault_after_fault",
     [] {
       try {
         Load_From(nullptr);
       } catch (const Exception_Occurrence&) {
       }
       Load_From(nullptr);
     }},
    {"overflow_after_overflow",
     [] {
       try {
         Use_Stack(std::numeric_limits<std::size_t>::max());
       } catch (const Exception_Occurrence&) {
       }
       Use_Stack(std::numeric_limits<std::size_t>::max());
     }},
    {"init_twice",
     [] {
       Create_Unclosed(File_Setting());
       run_frame::program_init();
       Raise_Open_Files();
     }},
    {"final_twice",
     [] {
       run_frame::program_final();
       // Closing this one at the end would write its line terminator.
       Create_Unclosed(File_Setting());
     }},
    // The closing has ended: a fault after it is no close's failure.
    {"fault_after_the_closing",
     [] {
       run_frame::program_final();
       Load_From(nullptr);
     }},
    {"unclosed_output", [] { Create_Unclosed(File_Setting()); }},
    {"raise_with_unclosed_output",
     [] {
       Create_Unclosed(File_Setting());
       Raise_Setting();
     }},
    {"raise_with_failing_close",
     [] {
       Write_Unclosed("/dev/full");
       Raise_Setting();
     }},
    {"return_with_failing_close", [] { Write_Unclosed("/dev/full"); }},
    {"describe_descriptors", Describe_Descriptors},
    {"caught_divisions_by_zero", Catch_Divisions_By_Zero},
    // Code without unwind information, reached after lines were written.
    {"null_call",
     [] {
       Write_Unclosed(File_Setting());
       Call(0);
     }},
    {"data_call",
     [] {
       Write_Unclosed(File_Setting());
       Call(Data_Pages());
     }},
    {"stack_call",
     [] {
       Write_Unclosed(File_Setting());
       Call_Into_Stack();
     }},
    {"unmapped_call",
     [] {
       Write_Unclosed(File_Setting());
       Call(Unmapped_Page());
     }},
    {"fault_with_the_stack_lost",
     [] {
       Write_Unclosed(File_Setting());
       Fault_With_The_Stack_Lost();
     }},
    // No handler of the driver's sees a fault that cannot be unwound.
    {"null_call_in_a_handler",
     [] {
       Write_Unclosed(File_Setting());
       try {
         Call(0);
       } catch (const Exception_Occurrence&) {
         Write_Unclosed("/dev/full");
       }
     }},
    {"c_library_write",
     [] {
       Write_Unclosed(File_Setting());
       Write_From_Unreadable_Memory();
     }},
    {"c_library_read",
     [] {
       Write_Unclosed(File_Setting());
       Read_Into_Unwritable_Memory();
     }},
    {"c_library_sort",
     [] {
       Write_Unclosed(File_Setting());
       Sort_With_A_Null_Comparison();
     }},
    {"lines_then_null_load",
     [] {
       Write_Unclosed(File_Setting());
       Load_From(nullptr);
     }},
    {"allocation_fault_after_fault",
     [] {
       Write_Unclosed(File_Setting());
       Make_The_Heap_Unreadable();
       Load_From(nullptr);
     }},
    {"fault_in_the_report",
     [] {
       Write_Unclosed(File_Setting());
       Fault_In_Standard_Error_After(Bytes_Setting());
       Raise_Setting();
     }},
    // Waits for the signal, which ends it.
    {"signal_from_another_process",
     [] {
       const pid_t driver = getpid();
       if (fork() == 0) {
         kill(driver, SIGSEGV);
         _exit(0);
       }
       for (;;) pause();
     }},
};

struct Clean_Up_Marker {
  ~Clean_Up_Marker() { (void)!write(1, "clean-up\n", 9); }
};

}  // namespace

void Write_Lines_To_Made_File() {
  Write_Unclosed(File_Setting());
}

}  // namespace frame_driver

namespace linecopy {

void main() {
  const std::string_view selected = frame_driver::Setting("RUN_FRAME_DRIVER");
  if (!frame_driver::Setting("RUN_FRAME_REFUSE_PROCESS_VM_READV").empty()) {
    frame_driver::Refuse_Process_Vm_Readv();
  }
  for (const auto drivers :
       {std::span<const frame_driver::Driver>(frame_driver::Drivers),
        frame_driver::Processor_Fault_Drivers(), frame_driver::Edge_Drivers(),
        frame_driver::Fclose_Fault_Drivers(), frame_driver::C_Library_Heap_Drivers()}) {
    for (const frame_driver::Driver& driver : drivers) {
      if (driver.name == selected) {
        const frame_driver::Clean_Up_Marker marker;
        driver.run();
        return;
      }
    }
  }
  std::abort();
}

}  // namespace linecopy
