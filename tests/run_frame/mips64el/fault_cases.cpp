// mips64el, with the generic forms of processor.cpp, as qemu-mips64el
// raises its faults: the rows ran there and nowhere else. The processor's
// division never traps; the compiler puts a conditional trap of code 7
// behind it for a zero divisor, and the overflowing quotient is left as it
// comes. An addition that traps on a signed overflow is an integer
// overflow. A misaligned access is an address error, raised before the
// address is translated; Linux on a real processor fixes up misaligned
// ordinary loads and stores itself, which these rows do not show. An
// instruction of the kernel's (coprocessor 0) is an illegal instruction to
// the system, which only decoding could distinguish, so it is left to the
// system as one.
#include <csignal>

#include "frame_case.h"

namespace frame_test {

std::vector<Frame_Case> Processor_Fault_Cases() {
  return {
      {.name = "Integer_Divide_By_Zero",
       .driver = "divide_by_zero",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"),
       .not_under_emulator = "qemu reports every conditional trap as a plain SIGTRAP, the "
                             "compiler's trap on a zero divisor too, which Linux reports as a "
                             "division by zero by its code"},
      {.name = "Overflowing_Division_Does_Not_Fault",
       .driver = "overflowing_division",
       .exit_status = 0},
      {.name = "Trapping_Addition_Overflow",
       .driver = "trapping_addition_overflow",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW")},
      {.name = "Misaligned_Linked_Load",
       .driver = "misaligned_load",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT")},
      // The alignment is checked first, so the load is misaligned before it
      // is anything else.
      {.name = "Unaligned_Load_Below_Readable_Memory",
       .driver = "unaligned_below_readable",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT")},
      Dies_By("Coprocessor_0_Read_Is_An_Illegal_Instruction", "coprocessor_0_read", SIGILL),
      Not_Raised("Single_Step_Trap", "user code cannot single-step itself"),
      Dies_By("Illegal_Instruction_Is_Left_To_The_System", "illegal_instruction", SIGILL),
      Dies_By("Breakpoint_Is_Left_To_The_System", "breakpoint", SIGTRAP),
  };
}

}  // namespace frame_test
