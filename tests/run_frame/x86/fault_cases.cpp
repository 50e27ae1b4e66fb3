// x86 raises every fault of the table that its instructions can cause in
// user mode, in 64-bit and in 32-bit code alike; the rest are checked
// through the mapping alone. The rows that Windows shares come first.
#include <algorithm>
#include <csignal>
#include <iterator>
#include <vector>

#include "frame_case.h"

namespace frame_test {

namespace {

// A descriptor limit of four: the three standard descriptors and one more,
// which the loader needs for each library it opens; a pipe needs two.
e2e::Run_Options Without_Room_For_A_Pipe() {
  e2e::Run_Options options;
  options.descriptor_limit = 4;
  return options;
}

}  // namespace

std::vector<Frame_Case> Processor_Fault_Cases() {
  std::vector<Frame_Case> cases = X86_Fault_Cases();
  std::vector<Frame_Case> own_cases = {
      // The division decoder reads the divisor through the memory probe,
      // which opens a pipe where process_vm_readv is refused; faults caught
      // one after another must not leak its descriptors.
      {.name = "Caught_Faults_Leave_No_Descriptor_Open",
       .driver = "caught_divisions_by_zero",
       .exit_status = 0},
      // The same fault as a zero divisor, distinguished by the divisor.
      {.name = "Signed_Quotient_Overflow",
       .driver = "signed_quotient_overflow",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW")},
      {.name = "Signed_Quotient_Overflow_With_The_Divisor_In_Memory",
       .driver = "signed_quotient_overflow_from_memory",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW")},
      {.name = "Signed_Quotient_Overflow_With_The_Divisor_In_Thread_Storage",
       .driver = "signed_quotient_overflow_from_thread_storage",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW")},
      {.name = "Unsigned_Quotient_Overflow",
       .driver = "unsigned_quotient_overflow",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW")},
      {.name = "Unsigned_Quotient_Overflow_With_The_Divisor_Through_The_Accumulator",
       .driver = "unsigned_quotient_overflow_through_the_accumulator",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW")},
      {.name = "Unsigned_Quotient_Overflow_With_The_Divisor_Through_Gs",
       .driver = "unsigned_quotient_overflow_through_gs",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW")},
      // The instruction is read without a descriptor to spare, where the
      // kernel can copy it directly.
      {.name = "Signed_Quotient_Overflow_Without_Room_For_A_Pipe",
       .driver = "signed_quotient_overflow",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW"),
       .options = Without_Room_For_A_Pipe()},
      // Where the kernel may not copy it either, the probe cannot create its
      // pipe: the divisor is not read, and the fault is reported as a
      // division by zero.
      {.name = "Signed_Quotient_Overflow_Unread_Without_Room_For_The_Probes_Pipe",
       .driver = "signed_quotient_overflow",
       .settings = {{"RUN_FRAME_REFUSE_PROCESS_VM_READV", "1"}},
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"),
       .options = Without_Room_For_A_Pipe()},
      {.name = "Integer_Divide_By_Zero_With_The_Divisor_In_Memory",
       .driver = "divide_by_zero_from_memory",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO")},
      {.name = "Misaligned_Load_With_Alignment_Checking",
       .driver = "misaligned_load",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT")},
      // The same general-protection fault as a privileged instruction, but
      // on data: in 64-bit code a load from a non-canonical address, in
      // 32-bit code one through the null selector.
      {.name = "General_Protection_Fault_On_Data",
       .driver = "general_protection_on_data",
       .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION")},
      // Code without unwind information, with a word that is no return
      // address where one would be: nothing is unwound from there.
      After_Lines("Fault_Under_A_Pushed_Code_Address", "fault_under_a_code_address",
                  "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", ""),
      After_Lines("Jump_To_Null_Over_A_Null_Word", "jump_to_null_over_null",
                  "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", ""),
      After_Lines("Jump_To_Null_Over_A_Word_That_Is_No_Code",
                  "jump_to_null_over_a_word_that_is_no_code",
                  "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", ""),
      Dies_By("Illegal_Instruction_Is_Left_To_The_System", "illegal_instruction", SIGILL),
      Dies_By("Breakpoint_Is_Left_To_The_System", "breakpoint", SIGTRAP),
      // A floating-point trap is no integer division nor overflow, whatever
      // its operation.
      Dies_By("Floating_Point_Division_By_Zero_Is_Left_To_The_System",
              "floating_point_division_by_zero", SIGFPE),
      Dies_By("Floating_Point_Overflow_Is_Left_To_The_System", "floating_point_overflow", SIGFPE),
      Dies_By("Floating_Point_Invalid_Operation_Is_Left_To_The_System",
              "floating_point_invalid_operation", SIGFPE),
  };
  std::ranges::move(own_cases, std::back_inserter(cases));
  return cases;
}

}  // namespace frame_test
