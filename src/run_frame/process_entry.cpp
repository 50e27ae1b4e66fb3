// The process entry: start-up, the driver and shutdown, in this order, with
// every failure that escapes them handed to the failure report.
#include <new>

#include "failures/kinds.h"
#include "run_frame/run_frame.h"

int main(int, char**) {
  // Command-line arguments are accepted and ignored.
  try {
    run_frame::program_init();
    linecopy::main();
    run_frame::program_final();
  } catch (const failures::Exception_Occurrence& failure) {
    run_frame::Unhandled_Except_Handler(failure);
  } catch (const std::bad_alloc&) {
    run_frame::Unhandled_Except_Handler(
        {&failures::Storage_Error, failures::Message_Text{failures::Heap_Exhausted}});
  }
  return run_frame::exit_status;
}
