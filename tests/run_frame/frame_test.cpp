// The run frame around drivers that end in every way it must handle: the
// exact report on standard error, the exit status or the signal that ended
// the process, and whether the frames' clean-up actions ran.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frame_case.h"
#include "harness.h"

namespace frame_test {
namespace {

using e2e::Built_With_Address_Sanitizer;
using e2e::Pattern;
using e2e::Run_Options;
using e2e::Scratch_Directory;

constexpr const char* Setting_Names[] = {"RUN_FRAME_DRIVER",  "RUN_FRAME_KIND",
                                         "RUN_FRAME_MESSAGE", "RUN_FRAME_FILE",
                                         "RUN_FRAME_BYTES",   "RUN_FRAME_REFUSE_PROCESS_VM_READV"};

Run_Options With_Closed(e2e::Standard_Input input, e2e::Standard_Output output,
                        e2e::Standard_Error error) {
  Run_Options options;
  options.standard_input = input;
  options.standard_output = output;
  options.standard_error = error;
  return options;
}

// A descriptor limit of three, the standard descriptors and no more: the
// pipe whose end would occupy a closed one needs a fourth.
Run_Options Without_Room_For_A_Pipe(e2e::Standard_Input input, e2e::Standard_Output output) {
  Run_Options options = With_Closed(input, output, e2e::Standard_Error::Captured);
  options.descriptor_limit = 3;
  return options;
}

Frame_Case Raises(std::string name, const char* kind, std::string message, std::string report) {
  return {.name = std::move(name),
          .driver = "raise",
          .settings = {{"RUN_FRAME_KIND", kind}, {"RUN_FRAME_MESSAGE", std::move(message)}},
          .standard_error = std::move(report)};
}

Frame_Case Raises_Kind(const char* kind, std::string_view full_name) {
  return Raises(std::string("Kind_") + kind, kind, "what went wrong",
                Report("raised " + std::string(full_name) + " : what went wrong"));
}

constexpr std::size_t KiB = 1 << 10;
constexpr std::size_t MiB = 1 << 20;

std::string Stack_Bytes(std::size_t bytes) {
  return std::to_string(bytes);
}

Frame_Case Blocked_At_Start(Frame_Case frame_case) {
  frame_case.options.blocked_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
  return frame_case;
}

// Start-up under a filter of system calls that refuses the call whose
// length, or way of changing the signal mask, is given: the copy does not
// start, and the report names the step. The signal stack is 128 KiB, the
// driver's 32 MiB, and each is mapped inaccessible together with a guard
// region of 64 KiB, then made writable above the guard.
Frame_Case Refused_At_Start(std::string name, const char* call, std::size_t value,
                            const std::string& message) {
  return {.name = std::move(name),
          .driver = "return",
          .standard_error = Report("raised PROGRAM_ERROR : " + message),
          .standard_output = "",
          .runner = std::string(LINECOPY_REFUSE_CALL) + " " + call + " " + std::to_string(value),
          .not_under_emulator = "a filter of system calls would hold the emulator's own calls"};
}

Frame_Case Needs_The_C_Library_Heap(Frame_Case frame_case) {
  frame_case.needs_the_c_library_heap = true;
  return frame_case;
}

// A driver that faults inside the C library's fclose of one of its two
// files, or right after it. In the driver's own close the fault is
// reported; in the closing it is the failure of that close. Either way the
// closing leaves the stream alone, and the made file holds its lines.
enum class Closed_By : unsigned char { Driver, Closing };

Frame_Case Fault_In_Fclose(const char* name, const char* driver, Closed_By closed_by) {
  const bool in_the_closing = closed_by == Closed_By::Closing;
  return {.name = name,
          .driver = driver,
          .settings = {{"RUN_FRAME_FILE", Made_File}},
          .standard_error =
              Report(in_the_closing ? "raised PROGRAM_ERROR : finalize/adjust raised exception"
                                    : "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"),
          .standard_output = in_the_closing ? Cleaned_Up : "",
          .made_file = Lines_Written};
}

std::vector<Frame_Case> Frame_Cases() {
  const std::string Long_Message = Pattern(250);
  std::vector<Frame_Case> cases = {
      {.name = "Normal_End_Writes_Nothing", .driver = "return", .exit_status = 0},

      Raises_Kind("CONSTRAINT_ERROR", "CONSTRAINT_ERROR"),
      Raises_Kind("PROGRAM_ERROR", "PROGRAM_ERROR"),
      Raises_Kind("STORAGE_ERROR", "STORAGE_ERROR"),
      Raises_Kind("NAME_ERROR", "FAILURES.IO_FAILURES.NAME_ERROR"),
      Raises_Kind("USE_ERROR", "FAILURES.IO_FAILURES.USE_ERROR"),
      Raises_Kind("DEVICE_ERROR", "FAILURES.IO_FAILURES.DEVICE_ERROR"),
      Raises_Kind("END_ERROR", "FAILURES.IO_FAILURES.END_ERROR"),
      Raises_Kind("STATUS_ERROR", "FAILURES.IO_FAILURES.STATUS_ERROR"),
      Raises_Kind("MODE_ERROR", "FAILURES.IO_FAILURES.MODE_ERROR"),

      Raises("Message_Longer_Than_200_Bytes_Is_Cut", "USE_ERROR", Long_Message,
             Report("raised FAILURES.IO_FAILURES.USE_ERROR : " + Long_Message.substr(0, 200))),
      // Bytes, not characters: the cut may fall inside one.
      Raises("Message_Cut_At_200_Bytes_Inside_A_Character", "USE_ERROR",
             Pattern(198) + "\xe2\x82\xac" + Pattern(10),
             Report("raised FAILURES.IO_FAILURES.USE_ERROR : " + Pattern(198) + "\xe2\x82")),
      Raises("Message_Loses_Its_CR_Bytes_And_Keeps_Its_LF_Bytes", "PROGRAM_ERROR",
             "\rfirst\r\nsecond\nthird\r", Report("raised PROGRAM_ERROR : first\nsecond\nthird")),
      Raises("Empty_Message_Has_No_Separator", "PROGRAM_ERROR", "", Report("raised PROGRAM_ERROR")),

      {.name = "Failed_New",
       .driver = "bad_alloc",
       .standard_error = Report("raised STORAGE_ERROR : heap exhausted"),
       .exhausts_the_heap = true},
      {.name = "Failed_New_With_The_Heap_Exhausted",
       .driver = "exhausted_new",
       .standard_error = Report("raised STORAGE_ERROR : heap exhausted"),
       .exhausts_the_heap = true,
       .limits_the_address_space = true},
      {.name = "Raise_With_The_Heap_Exhausted",
       .driver = "exhausted_raise",
       .settings = {{"RUN_FRAME_KIND", "STORAGE_ERROR"}, {"RUN_FRAME_MESSAGE", "heap exhausted"}},
       .standard_error = Report("raised STORAGE_ERROR : heap exhausted"),
       .exhausts_the_heap = true,
       .limits_the_address_space = true},
      {.name = "Fault_With_The_Heap_Exhausted",
       .driver = "exhausted_fault",
       .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"),
       .exhausts_the_heap = true,
       .limits_the_address_space = true},

      // An exception that is none of the failures still ends in the report.
      {.name = "Standard_Exception",
       .driver = "throw_standard_exception",
       .standard_error = Report("raised PROGRAM_ERROR : unexpected exception")},
      {.name = "Exception_Of_No_Class",
       .driver = "throw_int",
       .standard_error = Report("raised PROGRAM_ERROR : unexpected exception")},
  };
  std::ranges::move(Common_Fault_Cases(), std::back_inserter(cases));
  std::vector<Frame_Case> later_cases = {
      {.name = "Stack_Overflow_After_A_Caught_One",
       .driver = "overflow_after_overflow",
       .standard_error = Report("raised STORAGE_ERROR : EXCEPTION_STACK_OVERFLOW"),
       .overflows_the_stack = true},

      // The driver's stack is 32 MiB whatever the limit of the process.
      {.name = "Stack_Of_30_MiB_Under_A_Stack_Limit_Of_1_MiB",
       .driver = "use_stack",
       .settings = {{"RUN_FRAME_BYTES", Stack_Bytes(30 * MiB)}},
       .exit_status = 0,
       .runner = "prlimit --stack=1048576"},
      {.name = "Stack_Of_30_MiB_Without_A_Stack_Limit",
       .driver = "use_stack",
       .settings = {{"RUN_FRAME_BYTES", Stack_Bytes(30 * MiB)}},
       .exit_status = 0,
       .runner = "prlimit --stack=unlimited"},
      {.name = "Stack_Of_33_MiB_Without_A_Stack_Limit",
       .driver = "use_stack",
       .settings = {{"RUN_FRAME_BYTES", Stack_Bytes(33 * MiB)}},
       .standard_error = Report("raised STORAGE_ERROR : EXCEPTION_STACK_OVERFLOW"),
       .runner = "prlimit --stack=unlimited",
       .overflows_the_stack = true},

      // Code that the unwinder has nothing to unwind from: the failure is
      // reported from the fault handler, without the frames' clean-up
      // actions, but with the lines already written to the open file in it.
      After_Lines("Call_Through_A_Null_Pointer", "null_call",
                  "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", ""),
      // The lower of two readable pages: the row of a stack overflow.
      After_Lines("Call_Into_Data", "data_call",
                  "raised STORAGE_ERROR : stack overflow or erroneous memory access", ""),
      After_Lines("Call_Into_The_Stack", "stack_call",
                  "raised STORAGE_ERROR : stack overflow or erroneous memory access", ""),
      After_Lines("Call_Into_An_Unmapped_Page", "unmapped_call",
                  "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", ""),
      // Had the handler seen it, its write to the full device would have
      // replaced the report.
      After_Lines("Call_Through_A_Null_Pointer_Passes_A_Handler", "null_call_in_a_handler",
                  "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", ""),
      // The unwinder faults: the first fault is reported from the run
      // frame, without the clean-up actions of the frames it left.
      After_Lines("Fault_That_The_Unwinder_Faults_On", "fault_with_the_stack_lost",
                  "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", ""),
      // The C library's own code faults, whose frames the program's
      // unwinder cannot leave, and a null function that it calls has
      // nothing to unwind: each is reported where it happened.
      After_Lines("C_Library_Writes_From_Unreadable_Memory", "c_library_write",
                  "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", ""),
      After_Lines("C_Library_Reads_Into_Unwritable_Memory", "c_library_read",
                  "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", ""),
      After_Lines("C_Library_Calls_A_Null_Comparison", "c_library_sort",
                  "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", ""),
      Blocked_At_Start(After_Lines("Fault_With_The_Fault_Signals_Blocked_At_Start",
                                   "lines_then_null_load",
                                   "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION")),
      // The allocation of the failure faults, and so does the closing, in
      // the C library's release of the stream after its buffer was freed:
      // the failure of that close is reported.
      Needs_The_C_Library_Heap(After_Lines(
          "Allocation_Faults_While_A_Fault_Is_Handed_On", "allocation_fault_after_fault",
          "raised PROGRAM_ERROR : finalize/adjust raised exception", "")),
      // Standard error keeps what the report wrote before the fault, and
      // nothing comes after it.
      {.name = "Fault_At_The_Twelfth_Byte_Of_The_Report",
       .driver = "fault_in_the_report",
       .settings = {{"RUN_FRAME_FILE", Made_File},
                    {"RUN_FRAME_KIND", "PROGRAM_ERROR"},
                    {"RUN_FRAME_MESSAGE", "what went wrong"},
                    {"RUN_FRAME_BYTES", "12"}},
       .standard_error = Report("raised PROGRAM_ERROR : what went wrong").substr(0, 12),
       .made_file = Lines_Written},

      // A fault in the program-end closing is a failure of that close,
      // whatever was reported before; the stream that faulted keeps its
      // buffer, which exit then flushes.
      After_Lines("Flush_Faults_In_The_Closing_After_A_Failure", "closing_flush_faults_after_raise",
                  "raised PROGRAM_ERROR : finalize/adjust raised exception"),
      After_Lines("Flush_Faults_In_The_Closing_After_A_Fault_In_The_C_Library",
                  "closing_flush_faults_after_c_library_fault",
                  "raised PROGRAM_ERROR : finalize/adjust raised exception", ""),
      After_Lines("Flush_Faults_In_The_Closing_At_The_Normal_End",
                  "closing_flush_faults_at_normal_end",
                  "raised PROGRAM_ERROR : finalize/adjust raised exception"),
      // The flush at exit hits the fault too, and kills the process on the
      // spot: the buffer is lost, but not the report.
      {.name = "Flush_Faults_Every_Time_In_The_Closing_After_A_Failure",
       .driver = "closing_flush_faults_every_time_after_raise",
       .settings = {{"RUN_FRAME_FILE", Made_File}},
       .standard_error = Report("raised PROGRAM_ERROR : finalize/adjust raised exception")},
      // The buffer was flushed before the close.
      After_Lines("Close_Faults_In_The_Closing_After_A_Failure", "closing_close_faults_after_raise",
                  "raised PROGRAM_ERROR : finalize/adjust raised exception"),
      // The part of the line that was copied into the buffer before the fault
      // is not counted there: the file ends with the last whole line.
      After_Lines("Fwrite_Faults_After_Part_Of_The_Line_Went_Into_The_Buffer",
                  "fwrite_faults_after_part_of_the_line",
                  "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", ""),
      // The second of a long line's two writes faults: the line's first
      // part was written and stays as written, without a terminator behind it.
      {.name = "Second_Write_Of_A_Long_Line_Faults",
       .driver = "second_write_of_a_long_line_faults",
       .settings = {{"RUN_FRAME_FILE", Made_File}},
       .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"),
       .standard_output = "",
       .made_file = "first\n" + std::string(488, 'x')},
      // The allocation for the line faults, and the closing's release of
      // the stream after its buffer was freed.
      Needs_The_C_Library_Heap(After_Lines(
          "Malloc_Faults_While_The_Line_Storage_Grows", "malloc_faults_while_the_line_grows",
          "raised PROGRAM_ERROR : finalize/adjust raised exception", "")),
      // A fault inside fclose, wherever it comes: once fclose has begun, the
      // stream is never closed again, and the file keeps the lines that
      // its flush wrote out.
      Fault_In_Fclose("Output_Faults_After_Fclose_Frees_Its_Buffer_In_The_Drivers_Close",
                      "output_faults_after_fclose_frees_its_buffer_in_the_drivers_close",
                      Closed_By::Driver),
      Fault_In_Fclose("Output_Faults_After_Fclose_Frees_It_In_The_Drivers_Close",
                      "output_faults_after_fclose_frees_it_in_the_drivers_close",
                      Closed_By::Driver),
      Fault_In_Fclose("Output_Faults_After_Fclose_In_The_Drivers_Close",
                      "output_faults_after_fclose_in_the_drivers_close", Closed_By::Driver),
      Fault_In_Fclose("Output_Faults_After_Fclose_Frees_Its_Buffer_In_The_Closing",
                      "output_faults_after_fclose_frees_its_buffer_in_the_closing",
                      Closed_By::Closing),
      Fault_In_Fclose("Output_Faults_After_Fclose_Frees_It_In_The_Closing",
                      "output_faults_after_fclose_frees_it_in_the_closing", Closed_By::Closing),
      Fault_In_Fclose("Output_Faults_After_Fclose_In_The_Closing",
                      "output_faults_after_fclose_in_the_closing", Closed_By::Closing),
      Fault_In_Fclose("Input_Faults_After_Fclose_Frees_Its_Buffer_In_The_Drivers_Close",
                      "input_faults_after_fclose_frees_its_buffer_in_the_drivers_close",
                      Closed_By::Driver),
      Fault_In_Fclose("Input_Faults_After_Fclose_Frees_It_In_The_Drivers_Close",
                      "input_faults_after_fclose_frees_it_in_the_drivers_close", Closed_By::Driver),
      Fault_In_Fclose("Input_Faults_After_Fclose_In_The_Drivers_Close",
                      "input_faults_after_fclose_in_the_drivers_close", Closed_By::Driver),
      Fault_In_Fclose("Input_Faults_After_Fclose_Frees_Its_Buffer_In_The_Closing",
                      "input_faults_after_fclose_frees_its_buffer_in_the_closing",
                      Closed_By::Closing),
      Fault_In_Fclose("Input_Faults_After_Fclose_Frees_It_In_The_Closing",
                      "input_faults_after_fclose_frees_it_in_the_closing", Closed_By::Closing),
      Fault_In_Fclose("Input_Faults_After_Fclose_In_The_Closing",
                      "input_faults_after_fclose_in_the_closing", Closed_By::Closing),
      // The closing's failure is reported without the heap, which its own
      // allocation found corrupted.
      Needs_The_C_Library_Heap(
          {.name = "Closing_Fails_And_Its_Failure_Faults_When_Allocated",
           .driver = "closing_fails_and_its_failure_faults_when_allocated",
           .standard_error = Report("raised PROGRAM_ERROR : finalize/adjust raised exception")}),
      // The unwinder is still at work for the first fault: the second is
      // nested, and the first is reported.
      {.name = "Fault_In_A_Clean_Up_Action_While_A_Fault_Unwinds",
       .driver = "clean_up_faults_while_a_fault_unwinds",
       .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"),
       .standard_output = ""},
      {.name = "Terminate_Without_A_Failure",
       .driver = "terminate",
       .standard_error = Report("raised PROGRAM_ERROR : unexpected exception"),
       .standard_output = ""},
      {.name = "Failure_Through_A_Function_That_Must_Not_Throw",
       .driver = "raise_through_noexcept",
       .standard_error =
           Report("raised FAILURES.IO_FAILURES.DEVICE_ERROR : raised where nothing may be thrown"),
       .standard_output = ""},
      // The sanitizer's heap quarantines freed blocks for a while.
      Needs_The_C_Library_Heap(
          {.name = "Storage_Of_A_Long_Line_Is_Given_Back",
           .driver = "memory_after_a_long_line",
           .exit_status = 0,
           .not_under_emulator =
               "the emulator's own memory counts in the program's resident size"}),
      // A handler that overflowed its signal stack would fault there, not
      // write over the stack that lies below.
      {.name = "Guard_Page_At_The_Bottom_Of_The_Signal_Stack",
       .driver = "read_the_bottom_of_the_signal_stack",
       .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION")},
      Refused_At_Start("Signal_Stack_Mapping_Refused", "mmap", 192 * KiB,
                       "processor faults cannot be caught: mmap: Operation not permitted"),
      Refused_At_Start("Signal_Stack_Protection_Refused", "mprotect", 128 * KiB,
                       "processor faults cannot be caught: mprotect: Operation not permitted"),
      Refused_At_Start("Driver_Stack_Mapping_Refused", "mmap", 32 * MiB + 64 * KiB,
                       "driver stack cannot be set up: mmap: Operation not permitted"),
      Refused_At_Start("Driver_Stack_Protection_Refused", "mprotect", 32 * MiB,
                       "driver stack cannot be set up: mprotect: Operation not permitted"),
      // A fault signal that stays blocked would make the kernel kill the
      // process at the first fault, without a report.
      Refused_At_Start("Fault_Signals_Unblocking_Refused", "sigprocmask", SIG_UNBLOCK,
                       "processor faults cannot be caught: sigprocmask: Operation not permitted"),
      // The switch to the driver stack carries the caller's signal mask
      // over; where the mask cannot be set, the switch is not made.
      Refused_At_Start("Driver_Stack_Switch_Refused", "sigprocmask", SIG_SETMASK,
                       "driver stack cannot be set up: setcontext: Operation not permitted"),
      {.name = "Stack_Overflow_Inside_The_C_Library",
       .driver = "stack_overflow_in_the_c_library",
       .standard_error = Report("raised STORAGE_ERROR : EXCEPTION_STACK_OVERFLOW"),
       .standard_output = "",
       .overflows_the_stack = true},

      Dies_By("Signal_Sent_By_A_Process_Is_Left_To_The_System", "sent_segmentation_fault", SIGSEGV),
      Dies_By("Bus_Error_Other_Than_Misalignment_Is_Left_To_The_System",
              "bus_error_past_a_mapped_file", SIGBUS),
      {.name = "Segmentation_Fault_Of_Another_Code_Is_Left_To_The_System",
       .driver = "segmentation_fault_of_another_code",
       .exit_status = 0,
       .not_under_emulator = "the emulator fails an assertion of its own when a process queues "
                             "a fault signal to itself"},
      Dies_By("Signal_Sent_By_Another_Process_Is_Left_To_The_System", "signal_from_another_process",
              SIGSEGV),

      // The file made first stays at the head of the list: start-up did not
      // run again.
      {.name = "Second_Start_Up_Does_Nothing",
       .driver = "init_twice",
       .settings = {{"RUN_FRAME_FILE", "/dev/null"}},
       .standard_error = Report("raised PROGRAM_ERROR : /dev/null *stderr *stdout *stdin")},
      // Had the program-end close run again, it would have closed the file
      // created after the first shutdown, writing its line terminator.
      {.name = "Second_Shutdown_Does_Nothing",
       .driver = "final_twice",
       .settings = {{"RUN_FRAME_FILE", Made_File}},
       .exit_status = 0,
       .made_file = ""},
      {.name = "Fault_After_The_Closing_Is_Reported_As_Itself",
       .driver = "fault_after_the_closing",
       .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION")},
      {.name = "Normal_End_Completes_An_Open_File",
       .driver = "unclosed_output",
       .settings = {{"RUN_FRAME_FILE", Made_File}},
       .exit_status = 0,
       .made_file = "\n"},
      {.name = "Failure_Completes_An_Open_File",
       .driver = "raise_with_unclosed_output",
       .settings = {{"RUN_FRAME_FILE", Made_File},
                    {"RUN_FRAME_KIND", "DEVICE_ERROR"},
                    {"RUN_FRAME_MESSAGE", "first"}},
       .standard_error = Report("raised FAILURES.IO_FAILURES.DEVICE_ERROR : first"),
       .made_file = "\n"},
      {.name = "Failing_Close_Replaces_The_Failure",
       .driver = "raise_with_failing_close",
       .settings = {{"RUN_FRAME_KIND", "DEVICE_ERROR"}, {"RUN_FRAME_MESSAGE", "first"}},
       .standard_error = Report("raised PROGRAM_ERROR : finalize/adjust raised exception")},
      {.name = "Failing_Close_At_Normal_End",
       .driver = "return_with_failing_close",
       .standard_error = Report("raised PROGRAM_ERROR : finalize/adjust raised exception")},

      // Closed standard descriptors are taken again the way round in which
      // they still fail, so that the next open gets descriptor 3.
      {.name = "Open_Standard_Descriptors_Stay",
       .driver = "describe_descriptors",
       .settings = {{"RUN_FRAME_FILE", Made_File}},
       .exit_status = 0,
       .made_file = "r w w 3"},
      {.name = "Closed_Standard_Descriptors_Are_Taken_Again",
       .driver = "describe_descriptors",
       .settings = {{"RUN_FRAME_FILE", Made_File}},
       .exit_status = 0,
       .standard_output = "",
       .options = With_Closed(e2e::Standard_Input::Closed, e2e::Standard_Output::Closed,
                              e2e::Standard_Error::Closed),
       .made_file = "w r r 3"},
      {.name = "Closed_Standard_Output_Is_Taken_Again",
       .driver = "describe_descriptors",
       .settings = {{"RUN_FRAME_FILE", Made_File}},
       .exit_status = 0,
       .standard_output = "",
       .options = With_Closed(e2e::Standard_Input::Null_Device, e2e::Standard_Output::Closed,
                              e2e::Standard_Error::Captured),
       .made_file = "r r w 3"},
      // The driver does not start then: a file it opened would be allocated
      // the closed descriptor.
      {.name = "Closed_Standard_Input_Without_Room_For_A_Pipe",
       .driver = "return",
       .standard_error = Report(
           "raised PROGRAM_ERROR : standard descriptor cannot be occupied: Too many open files"),
       .standard_output = "",
       .options =
           Without_Room_For_A_Pipe(e2e::Standard_Input::Closed, e2e::Standard_Output::Captured)},
      {.name = "Closed_Standard_Output_Without_Room_For_A_Pipe",
       .driver = "return",
       .standard_error = Report(
           "raised PROGRAM_ERROR : standard descriptor cannot be occupied: Too many open files"),
       .standard_output = "",
       .options =
           Without_Room_For_A_Pipe(e2e::Standard_Input::Null_Device, e2e::Standard_Output::Closed)},
  };
  std::ranges::move(later_cases, std::back_inserter(cases));
  return Overridden_By_Name(std::move(cases), Processor_Fault_Cases());
}

class Frame : public testing::TestWithParam<Frame_Case> {
 protected:
  static void SetUpTestSuite() {
    // The drivers that die by a signal leave no core behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
  }

  void SetUp() override {
    for (const char* name : Setting_Names) unsetenv(name);
    const char* runner = std::getenv("LINECOPY_RUNNER");
    if (runner != nullptr) saved_runner_ = runner;
  }

  void TearDown() override {
    for (const char* name : Setting_Names) unsetenv(name);
    setenv("LINECOPY_RUNNER", saved_runner_.c_str(), 1);
  }

  std::string saved_runner_;
};

TEST_P(Frame, Ends_As_Expected) {
  const Frame_Case& expected = GetParam();
  if (expected.not_raised != nullptr) GTEST_SKIP() << expected.not_raised;
  if (expected.not_under_emulator != nullptr && e2e::Under_Emulator()) {
    GTEST_SKIP() << expected.not_under_emulator;
  }
  // AddressSanitizer unpoisons the frames that a throw unwinds only on the
  // stack that the C library reports for the thread, not on the driver's:
  // after an overflow it reports the frames left behind, and under an
  // unlimited stack size it warns that it cannot unpoison them.
  if (expected.overflows_the_stack && Built_With_Address_Sanitizer) {
    GTEST_SKIP() << "the address sanitizer cannot follow a failure thrown onto the driver's "
                    "stack after it overflowed";
  }
  if (expected.exhausts_the_heap && Built_With_Address_Sanitizer) {
    GTEST_SKIP() << "the address sanitizer does not let a program run out of heap";
  }
  if (expected.needs_the_c_library_heap && Built_With_Address_Sanitizer) {
    GTEST_SKIP() << "the address sanitizer's heap is not the C library's";
  }
  // qemu does not apply an address-space limit to the program it runs,
  // since it would constrain the emulator too: the program would allocate
  // the machine's memory instead of running out.
  if (expected.limits_the_address_space && e2e::Under_Emulator()) {
    GTEST_SKIP() << "the emulator does not hold the program to an address-space limit";
  }
  // The sanitizer's start-up opens a file of its own, moves it above the
  // standard descriptors, and tries again for as long as that fails.
  if (expected.options.descriptor_limit && Built_With_Address_Sanitizer) {
    GTEST_SKIP() << "the address sanitizer cannot start without a descriptor above the standard "
                    "ones";
  }
  const Scratch_Directory directory;
  setenv("RUN_FRAME_DRIVER", expected.driver, 1);
  for (const Setting& setting : expected.settings) {
    setenv(setting.name, setting.value.c_str(), 1);
  }
  setenv("LINECOPY_RUNNER", expected.runner.c_str(), 1);

  const e2e::Run_Result result = e2e::Run(directory, expected.options);
  SCOPED_TRACE(testing::PrintToString(result));
  EXPECT_TRUE(e2e::Same_Bytes(expected.standard_error, result.standard_error));
  EXPECT_TRUE(e2e::Same_Bytes(expected.standard_output, result.standard_output));
  EXPECT_EQ(result.exit_status, expected.exit_status);
  EXPECT_EQ(result.terminating_signal, expected.terminating_signal);
  if (expected.made_file) {
    EXPECT_TRUE(e2e::Same_Contents(expected.made_file, directory.Read_File(Made_File)));
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, Frame, testing::ValuesIn(Frame_Cases()),
                         testing::PrintToStringParamName());

// Where process_vm_readv is refused (a seccomp filter, a kernel without it)
// the memory probe goes through a pipe: every row ends as before, but those
// that leave no descriptor free for a pipe, which is what they are about.
// An emulator provides no process_vm_readv, so there the rows above are
// these already, and a filter would apply to the emulator's own calls,
// whose numbers are not the program's.
std::vector<Frame_Case> With_Process_Vm_Readv_Refused() {
  std::vector<Frame_Case> cases;
  if (e2e::Under_Emulator()) return cases;
  for (Frame_Case& frame_case : Frame_Cases()) {
    if (frame_case.options.descriptor_limit) continue;
    frame_case.settings.push_back({"RUN_FRAME_REFUSE_PROCESS_VM_READV", "1"});
    cases.push_back(std::move(frame_case));
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Drivers_Without_Process_Vm_Readv, Frame,
                         testing::ValuesIn(With_Process_Vm_Readv_Refused()),
                         testing::PrintToStringParamName());

// Around the least address-space limit under which the program starts, in
// steps of a page: wherever the limit cuts the start-up short, the program
// does not start, and wherever it starts, a stack overflow inside the C
// library is reported. No run ends by a signal.
class Address_Space_Limit : public testing::Test {
 protected:
  void SetUp() override {
    if (Built_With_Address_Sanitizer)
      GTEST_SKIP() << "the address sanitizer reserves terabytes for its shadow memory, "
                      "so no address-space limit lets it start";
    if (e2e::Under_Emulator()) {
      GTEST_SKIP() << "the emulator does not hold the program to an address-space limit";
    }
    const char* runner = std::getenv("LINECOPY_RUNNER");
    if (runner != nullptr && *runner != '\0') {
      GTEST_SKIP() << "the runner's own address space is limited as well";
    }
  }
  void TearDown() override { unsetenv("RUN_FRAME_DRIVER"); }

  static e2e::Run_Result Run_Under(const char* driver, rlim_t limit) {
    const Scratch_Directory directory;
    setenv("RUN_FRAME_DRIVER", driver, 1);
    Run_Options options;
    options.address_space_limit = limit;
    return e2e::Run(directory, options);
  }
};

TEST_F(Address_Space_Limit, Stack_Overflow_Is_Reported_Or_The_Program_Does_Not_Start) {
  constexpr rlim_t Page = 4096;
  rlim_t too_small = MiB;
  rlim_t enough = rlim_t{1} << 30;
  ASSERT_EQ(Run_Under("return", enough).exit_status, 0);
  ASSERT_NE(Run_Under("return", too_small).exit_status, 0);
  while (enough - too_small > Page) {
    const rlim_t middle = (too_small + enough) / 2 / Page * Page;
    (Run_Under("return", middle).exit_status == 0 ? enough : too_small) = middle;
  }
  const std::string Not_Started = Report("raised STORAGE_ERROR : heap exhausted");
  const std::string Overflow = Report("raised STORAGE_ERROR : EXCEPTION_STACK_OVERFLOW");
  constexpr rlim_t Reach = rlim_t{160} * 1024;
  int started = 0;
  for (rlim_t limit = enough - Reach; limit <= enough + Reach; limit += Page) {
    const e2e::Run_Result result = Run_Under("stack_overflow_in_the_c_library", limit);
    SCOPED_TRACE("limit " + std::to_string(limit / 1024) +
                 " KiB: " + testing::PrintToString(result));
    EXPECT_EQ(result.terminating_signal, 0);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(result.standard_error == Not_Started || result.standard_error == Overflow);
    started += result.standard_error == Overflow ? 1 : 0;
  }
  // The limits above the least one all let it start.
  EXPECT_GE(started, static_cast<int>(Reach / Page));
}

}  // namespace
}  // namespace frame_test
