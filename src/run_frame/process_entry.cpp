// The process entry: start-up, the driver and shutdown, in this order, on a
// stack of their own, with every failure that escapes them passed to the
// failure report.
#include <cerrno>
#include <exception>
#include <new>
#include <variant>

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

// The system's text for a start-up step that it refused.
const char* Refusal_Text(int error_number) {
  const char* text = platform::Error_Text(error_number);
  return text != nullptr ? text : "unknown error";
}

// A closed standard descriptor that cannot be occupied would be allocated to
// input.txt or output.txt; the copy does not start then.
[[noreturn]] void Report_Unsettled_Process(int error_number) {
  run_frame::Unhandled_Except_Handler(
      {&failures::Program_Error, failures::Message_Text{"standard descriptor cannot be occupied: ",
                                                        Refusal_Text(error_number)}});
}

// A start-up step that failed: a failed allocation is the heap exhausted, as
// anywhere else; a refusal is reported by what it disables, the step and the
// system's text.
[[noreturn]] void Report_Set_Up_Failure(const char* consequence,
                                        const platform::Set_Up_Failure& failure) {
  if (failure.no_memory) run_frame::Unhandled_Except_Handler(Heap_Exhausted_Failure);
  run_frame::Unhandled_Except_Handler(
      {&failures::Program_Error, failures::Message_Text{consequence, failure.step, ": ",
                                                        Refusal_Text(failure.error_number)}});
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

int Run_Program() {
  std::set_terminate(Report_Terminating_Failure);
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
  // Faults that nothing would catch could end the copy without a report and
  // with lines lost, so it does not start then. Set up before the driver's
  // stack, so that the handler's own stack is set up first.
  if (const std::optional<platform::Set_Up_Failure> failure =
          platform::Catch_Processor_Faults(run_frame::Handle_Fault)) {
    Report_Set_Up_Failure("processor faults cannot be caught: ", *failure);
  }
  // Without its stack the program cannot start.
  const std::variant<int, platform::Set_Up_Failure> outcome =
      platform::Run_On_Stack(run_frame::Driver_Stack_Size, Run_Program);
  if (const auto* failure = std::get_if<platform::Set_Up_Failure>(&outcome)) {
    Report_Set_Up_Failure("driver stack cannot be set up: ", *failure);
  }
  return *std::get_if<int>(&outcome);
}
