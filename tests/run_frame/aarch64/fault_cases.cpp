// aarch64 raises two rows of the fault table by its own instructions: a
// misaligned exclusive or atomic access, and an instruction that only a
// higher exception level may run. An integer division never faults: a
// division by zero yields 0 and the overflowing one yields the dividend, as
// the runs below show. No instruction turns single-stepping on at user
// level. Those rows, like the ones that no processor raises on Linux, are
// checked through the mapping alone.
#include <csignal>

#include "frame_case.h"

namespace frame_test {

namespace {

Frame_Case Privileged(const char* name, const char* driver) {
  return {.name = name,
          .driver = driver,
          .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_PRIV_INSTRUCTION")};
}

}  // namespace

std::vector<Frame_Case> Processor_Fault_Cases() {
  return {
      {.name = "Integer_Division_By_Zero_Does_Not_Fault",
       .driver = "divide_by_zero",
       .exit_status = 0},
      {.name = "Overflowing_Division_Does_Not_Fault",
       .driver = "overflowing_division",
       .exit_status = 0},
      {.name = "Misaligned_Exclusive_Load",
       .driver = "misaligned_load",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT")},
      Privileged("Kernel_Register_Read", "kernel_register_read"),
      Privileged("Interrupt_Mask_Write", "interrupt_mask_write"),
      Privileged("Exception_Return", "exception_return"),
      Dies_By("Illegal_Instruction_Is_Left_To_The_System", "illegal_instruction", SIGILL),
      Dies_By("Breakpoint_Is_Left_To_The_System", "breakpoint", SIGTRAP),
      // The privileged instruction is decoded only for a SIGILL that the
      // processor raised.
      Dies_By("Sent_Illegal_Instruction_Before_A_Privileged_One_Is_Left_To_The_System",
              "illegal_instruction_sent_before_a_privileged_one", SIGILL),
  };
}

}  // namespace frame_test
