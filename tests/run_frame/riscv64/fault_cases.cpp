// riscv64, with the generic forms of processor.cpp. An integer division
// never faults: a zero divisor yields all ones and the overflowing quotient
// the dividend. A misaligned reserved load is an alignment fault. An
// instruction of a higher privilege level is reported as an illegal
// instruction, which only decoding could distinguish, so it is left to the
// system as one.
#include <csignal>

#include "frame_case.h"

namespace frame_test {

std::vector<Frame_Case> Processor_Fault_Cases() {
  return {
      {.name = "Integer_Division_By_Zero_Does_Not_Fault",
       .driver = "divide_by_zero",
       .exit_status = 0},
      {.name = "Overflowing_Division_Does_Not_Fault",
       .driver = "overflowing_division",
       .exit_status = 0},
      {.name = "Misaligned_Reserved_Load",
       .driver = "misaligned_load",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT")},
      Dies_By("Machine_Register_Read_Is_An_Illegal_Instruction", "machine_register_read", SIGILL),
      Not_Raised("Single_Step_Trap", "user code cannot single-step itself"),
      Dies_By("Illegal_Instruction_Is_Left_To_The_System", "illegal_instruction", SIGILL),
      Dies_By("Breakpoint_Is_Left_To_The_System", "breakpoint", SIGTRAP),
  };
}

}  // namespace frame_test
