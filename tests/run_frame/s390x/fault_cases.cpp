// s390x, with the generic forms of processor.cpp: the kernel's signal codes
// distinguish a division fault, a fixed-point overflow and a privileged
// operation; nothing is decoded. A quotient overflow is reported as the
// same fault as a division by zero, and mapped as one. The kernel reports a
// data fault with the address of its page, so an access violation always
// looks aligned, and one just below readable memory is classified as a
// stack overflow. Under qemu the fixed-point overflow is never raised and a
// privileged operation is an illegal one: those rows skip there with the
// reason.
#include <csignal>

#include "frame_case.h"

namespace frame_test {

std::vector<Frame_Case> Processor_Fault_Cases() {
  return {
      {.name = "Integer_Divide_By_Zero",
       .driver = "divide_by_zero",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO")},
      // The division faults in a function without a stack frame of its
      // own, and its caller catches the failure, twice.
      {.name = "Division_Caught_By_The_Caller_Of_A_Function_Without_A_Frame",
       .driver = "caught_divisions_by_zero",
       .exit_status = 0},
      // One fault, the fixed-point divide exception, serves a zero divisor
      // and a quotient that does not fit alike; without decoding the
      // division, both are a division by zero.
      {.name = "Signed_Quotient_Overflow_Is_Taken_For_A_Zero_Divisor",
       .driver = "signed_quotient_overflow",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO")},
      {.name = "Fixed_Point_Overflow",
       .driver = "fixed_point_overflow",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW"),
       .not_under_emulator = "qemu does not raise the fixed-point overflow that the program "
                             "mask turns on"},
      {.name = "Privileged_Instruction",
       .driver = "privileged_instruction",
       .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_PRIV_INSTRUCTION"),
       .not_under_emulator = "qemu reports an instruction of the kernel's as an illegal "
                             "operation, not a privileged one"},
      // The kernel reports a data fault with the address of its page, not of
      // the access, so every access violation looks aligned; one just below
      // readable memory is classified as a stack overflow.
      {.name = "Unaligned_Load_Below_Readable_Memory",
       .driver = "unaligned_below_readable",
       .standard_error =
           Report("raised STORAGE_ERROR : stack overflow or erroneous memory access")},
      Not_Raised("Misaligned_Access",
                 "s390x loads and stores at any address; the few instructions that need "
                 "alignment raise a program interruption of their own, which Linux reports as an "
                 "illegal operand"),
      Not_Raised("Single_Step_Trap", "program-event recording is the kernel's to turn on"),
      // The processor goes on behind an illegal operation, so the handler
      // must not count on it coming back.
      Dies_By("Illegal_Instruction_Is_Left_To_The_System", "illegal_instruction", SIGILL),
      Not_Raised("Breakpoint",
                 "s390x has no breakpoint instruction; a debugger's is an illegal one"),
  };
}

}  // namespace frame_test
