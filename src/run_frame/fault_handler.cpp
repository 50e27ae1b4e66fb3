// Where a processor fault goes once the platform has described it. Its failure
// is thrown where the unwinder can unwind from the fault, and reported from
// here where it cannot. A fault that arrives while another one is being handled
// is never propagated itself, so nesting ends at the second level: the first
// fault is reported, or, when its report is already being written, the process
// ends with what has been written. A fault in the program-end closing is a
// failure of the close it arrived in.
#include <cstdlib>

#include "failures/kinds.h"
#include "run_frame/run_frame.h"

namespace run_frame {

namespace {

// The failure of the fault being propagated: from the handler's call until the
// exception thrown for it is destroyed, after its catch handler has run, or
// until the process ends when it is reported from here. The unwinder's search,
// the frames' clean-up actions and its unwinding between them all come before
// that, so that a fault in any of them is nested.
std::optional<failures::Exception_Occurrence> failure_in_hand;

// What is thrown for a fault: the failure itself, to every handler, and while
// it exists the fault counts as being handled.
struct Fault_Failure : failures::Exception_Occurrence {
  explicit Fault_Failure(const failures::Exception_Occurrence& failure)
      : failures::Exception_Occurrence(failure) {}
  Fault_Failure(const Fault_Failure&) = default;
  Fault_Failure& operator=(const Fault_Failure&) = delete;
  ~Fault_Failure() { failure_in_hand.reset(); }
};

}  // namespace

void Handle_Fault(const platform::Fault& fault, platform::Fault_Exit exit) {
  // Another report would mix with the one on standard error.
  if (Report_Under_Way()) std::_Exit(1);
  // Whatever fault was being handled: the closing stops at the close that
  // faulted, as at one that failed. Reported from here, it does not need the
  // unwinder, and the stream being closed keeps its buffer for the exit's
  // flush.
  if (Closing_Under_Way()) {
    Unhandled_Except_Handler({&failures::Program_Error, failures::Message_Text{Failed_Closing}});
  }
  if (failure_in_hand) Unhandled_Except_Handler(*failure_in_hand);
  const std::optional<failures::Exception_Occurrence> failure = Map_SEH(fault);
  if (!failure) return;
  failure_in_hand = *failure;
  if (exit == platform::Fault_Exit::End_Here) Unhandled_Except_Handler(*failure);
  throw Fault_Failure(*failure);
}

}  // namespace run_frame
