// The process entry: start-up, the driver and shutdown, in this order, on a
// stack of their own, with every failure that escapes them handed to the
// failure report.
#include <new>

#include "failures/kinds.h"
#include "platform/platform.h"
#include "run_frame/run_frame.h"

namespace {

// What the process entry returns after a normal end; nothing changes it.
constexpr int exit_status = 0;

const failures::Exception_Occurrence Heap_Exhausted_Failure{
    &failures::Storage_Error, failures::Message_Text{failures::Heap_Exhausted}};

int Run_Program() {
  platform::Catch_Processor_Faults(run_frame::Raise_Fault);
  try {
    run_frame::program_init();
    linecopy::main();
    run_frame::program_final();
  } catch (const failures::Exception_Occurrence& failure) {
    run_frame::Unhandled_Except_Handler(failure);
  } catch (const std::bad_alloc&) {
    run_frame::Unhandled_Except_Handler(Heap_Exhausted_Failure);
  }
  return exit_status;
}

}  // namespace

int main(int, char**) {
  // Command-line arguments are accepted and ignored.
  platform::Prepare_Process();
  if (const std::optional<int> status =
          platform::Run_On_Stack(run_frame::Driver_Stack_Size, Run_Program)) {
    return *status;
  }
  // Without its stack the program cannot start.
  run_frame::Unhandled_Except_Handler(Heap_Exhausted_Failure);
}
