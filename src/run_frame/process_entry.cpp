// The process entry: start-up, the driver and shutdown, in this order, on a
// stack of their own, with every failure that escapes them handed to the
// failure report.
#include <cerrno>
#include <exception>
#include <new>

#include "failures/kinds.h"
#include "platform/platform.h"
#include "run_frame/run_frame.h"

namespace {

// What the process entry returns after a normal end; nothing changes it.
constexpr int exit_status = 0;

const failures::Exception_Occurrence Heap_Exhausted_Failure{
    &failures::Storage_Error, failures::Message_Text{failures::Heap_Exhausted}};

const failures::Exception_Occurrence Foreign_Exception_Failure{
    &failures::Program_Error, failures::Message_Text{"unexpected exception"}};

// A closed standard descriptor that cannot be occupied would be taken by
// input.txt or output.txt; the copy does not start then.
[[noreturn]] void Report_Unsettled_Process(int error_number) {
  const char* text = platform::Error_Text(error_number);
  const failures::Exception_Occurrence failure{
      &failures::Program_Error, failures::Message_Text{"standard descriptor cannot be occupied: ",
                                                       text != nullptr ? text : "unknown error"}};
  run_frame::Unhandled_Except_Handler(failure);
}

// The failure that the exception in flight stands for: one of the
// failures as it is, the heap exhausted as a Storage_Error, and whatever
// else is thrown as a fault of the program, reported as one instead of
// ending the process without a word.
const failures::Exception_Occurrence& Failure_In_Flight() {
  try {
    throw;
  } catch (const failures::Exception_Occurrence& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Heap_Exhausted_Failure;
  } catch (...) {
    return Foreign_Exception_Failure;
  }
}

[[noreturn]] void Report_Failure_In_Flight() {
  run_frame::Unhandled_Except_Handler(Failure_In_Flight());
}

// A throw that finds no handler (from code that the unwinder cannot walk
// out of) or that leaves a function that must not throw ends here rather
// than in an abort, with the failure that it carries.
[[noreturn]] void Report_Terminating_Failure() {
  if (std::current_exception() == nullptr) {
    run_frame::Unhandled_Except_Handler(Foreign_Exception_Failure);
  }
  Report_Failure_In_Flight();
}

// Without its fault path the program does not start: a fault would then
// end it without a report.
[[noreturn]] void Report_Missing_Resource(const platform::Missing_Resource& missing) {
  if (missing.memory) run_frame::Unhandled_Except_Handler(Heap_Exhausted_Failure);
  run_frame::Unhandled_Except_Handler(
      {&failures::Program_Error, failures::Message_Text{missing.message}});
}

int Run_Program() {
  std::set_terminate(Report_Terminating_Failure);
  if (const std::optional<platform::Missing_Resource> missing =
          platform::Catch_Processor_Faults(run_frame::Handle_Fault)) {
    Report_Missing_Resource(*missing);
  }
  try {
    run_frame::program_init();
    linecopy::main();
    run_frame::program_final();
  } catch (...) {
    Report_Failure_In_Flight();
  }
  return exit_status;
}

}  // namespace

int main(int, char**) {
  // Command-line arguments are accepted and ignored.
  if (!platform::Prepare_Process()) Report_Unsettled_Process(errno);
  if (const std::optional<int> status =
          platform::Run_On_Stack(run_frame::Driver_Stack_Size, Run_Program)) {
    return *status;
  }
  // Without its stack the program cannot start.
  run_frame::Unhandled_Except_Handler(Heap_Exhausted_Failure);
}
