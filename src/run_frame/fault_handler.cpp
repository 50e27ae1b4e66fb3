// Where a processor fault goes once the platform has described it. Its
// failure is thrown where the unwinder can walk from the fault, and
// reported from here where it cannot. A fault that comes while another one
// is in hand is never handed on itself, so nesting ends at the second
// level: the first fault is reported, or, when its report is already being
// written, the process ends with what has been written.
#include <cstdlib>

#include "run_frame/run_frame.h"

namespace run_frame {

namespace {

// The failure of the fault being handed on: from the handler's call until
// the exception thrown for it has left the handler's frame, or until the
// process ends when it is reported from here.
const failures::Exception_Occurrence* failure_in_hand = nullptr;

class In_Hand {
 public:
  explicit In_Hand(const failures::Exception_Occurrence& failure) { failure_in_hand = &failure; }
  ~In_Hand() { failure_in_hand = nullptr; }
  In_Hand(const In_Hand&) = delete;
  In_Hand& operator=(const In_Hand&) = delete;
};

}  // namespace

void Handle_Fault(const platform::Fault& fault, platform::Fault_Exit exit) {
  // Another report would mix with the one on standard error.
  if (Report_Under_Way()) std::_Exit(1);
  if (failure_in_hand != nullptr) Unhandled_Except_Handler(*failure_in_hand);
  const std::optional<failures::Exception_Occurrence> failure = Map_SEH(fault);
  if (!failure) return;
  const In_Hand in_hand(*failure);
  if (exit == platform::Fault_Exit::End_Here) Unhandled_Except_Handler(*failure);
  failures::Raise_Exception(*failure->Id, failure->Msg);
}

}  // namespace run_frame
