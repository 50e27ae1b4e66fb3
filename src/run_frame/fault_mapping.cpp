// Processor faults become failures of the ordinary kinds, so that they end
// the program through the same report as any other failure.
#include "failures/kinds.h"
#include "run_frame/run_frame.h"

namespace run_frame {

namespace {

using failures::Exception_Occurrence;

// The distance that the stack check looks ahead, fixed here rather than asked of the system.
constexpr std::uintptr_t Page_Size = 4096;

// The result keeps the address of kind, so kind must outlive it; the callers below pass
// namespace-scope objects.
Exception_Occurrence Failure(const failures::Exception_Data& kind, std::string_view message) {
  return {&kind, failures::Message_Text{message}};
}

// A fault just below readable memory looks like a stack overflow.
bool Looks_Like_Stack_End(std::uintptr_t address) {
  // The address is not rounded: a fault at 0x20FFC probes 0x21FFC, the same offset one page up.
  // One at 0x20FFE fails the alignment test, and memory is not probed.
  return address % 4 == 0 && platform::Is_Readable(address + Page_Size);
}

}  // namespace

std::optional<Exception_Occurrence> Map_SEH(const platform::Fault& fault) {
  using enum platform::Fault_Code;
  using failures::Constraint_Error;
  using failures::Program_Error;
  using failures::Storage_Error;
  switch (fault.code) {
    case Datatype_Misalignment:
      return Failure(Constraint_Error, "EXCEPTION_DATATYPE_MISALIGNMENT");
    case Single_Step:
      return Failure(Program_Error, "EXCEPTION_SINGLE_STEP");
    case Access_Violation:
      // Tested first, since the fault code alone does not tell the two apart. The test is a guess,
      // so the message names both causes.
      if (Looks_Like_Stack_End(fault.address)) {
        return Failure(Storage_Error, "stack overflow or erroneous memory access");
      }
      return Failure(Program_Error, "EXCEPTION_ACCESS_VIOLATION");
    case Noncontinuable_Exception:
      return Failure(Program_Error, "EXCEPTION_NONCONTINUABLE_EXCEPTION");
    case Invalid_Disposition:
      return Failure(Program_Error, "EXCEPTION_INVALID_DISPOSITION");
    case Array_Bounds_Exceeded:
      return Failure(Constraint_Error, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED");
    case Integer_Divide_By_Zero:
      return Failure(Constraint_Error, "EXCEPTION_INT_DIVIDE_BY_ZERO");
    case Integer_Overflow:
      return Failure(Constraint_Error, "EXCEPTION_INT_OVERFLOW");
    case Privileged_Instruction:
      return Failure(Program_Error, "EXCEPTION_PRIV_INSTRUCTION");
    // Here the code itself names the overflow, so the address is not consulted.
    case Stack_Overflow:
      return Failure(Storage_Error, "EXCEPTION_STACK_OVERFLOW");
  }
  // Reached by a code without a case: Handle_Fault then returns before it sets failure_in_hand.
  return std::nullopt;
}

}  // namespace run_frame
