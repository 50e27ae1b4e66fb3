/*
 * Holds the expected outcomes of fault drivers as tables, and merges a suite's own rows into such
 * a table. A row states only what differs from the defaults of Frame_Case, so these runs are
 * expected to exit with 1 after printing the clean-up line. Names serve as the keys of the merge.
 */
#include "shared_fault_cases.h"

#include <algorithm>

namespace frame_test {

std::vector<Frame_Case> Common_Fault_Cases() {
  return {
      {.name = "Null_Load",
       .driver = "null_load",
       .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION")},
      {.name = "Aligned_Load_Below_Readable_Memory",
       .driver = "aligned_below_readable",
       .standard_error =
           Report("raised STORAGE_ERROR : stack overflow or erroneous memory access")},
      {.name = "Unaligned_Load_Below_Readable_Memory",
       .driver = "unaligned_below_readable",
       .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION")},
      {.name = "Stack_Overflow",
       .driver = "stack_overflow",
       .standard_error = Report("raised STORAGE_ERROR : EXCEPTION_STACK_OVERFLOW"),
       .overflows_the_stack = true},
      {.name = "Fault_After_A_Caught_Fault",
       .driver = "fault_after_fault",
       .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION")},
  };
}

std::vector<Frame_Case> X86_Fault_Cases() {
  return {
      {.name = "Integer_Divide_By_Zero",
       .driver = "divide_by_zero",
       .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO")},
      {.name = "Single_Step_Trap",
       .driver = "single_step",
       .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_SINGLE_STEP")},
      {.name = "Privileged_Instruction",
       .driver = "privileged_instruction",
       .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_PRIV_INSTRUCTION")},
  };
}

std::vector<Frame_Case> Overridden_By_Name(std::vector<Frame_Case> cases,
                                           std::vector<Frame_Case> overrides) {
  // An override replaces the whole row, not single fields: one that sets only a name and a reason
  // loses the old row's driver and expected report. Cases A, B with overrides B, C give A, the new
  // B, C.
  for (Frame_Case& override_case : overrides) {
    // Searched anew for each override, since an append may invalidate iterators; a later override
    // therefore also finds a row appended earlier.
    const auto same_name = std::ranges::find(cases, override_case.name, &Frame_Case::name);
    if (same_name != cases.end()) {
      *same_name = std::move(override_case);
    } else {
      cases.push_back(std::move(override_case));
    }
  }
  return cases;
}

}  // namespace frame_test
