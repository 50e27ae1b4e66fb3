// Processor faults in the Windows build, run under wine: each row of the
// fault table with its kind and message, the failure propagating through
// the driver's clean-up actions to the report; and codes outside the table
// left to the system, with no report. Real faults where an instruction
// produces the code, the code raised where none does.
#include <cstdlib>
#include <optional>

#include "harness.h"

namespace e2e {
namespace {

struct Fault_Row {
  const char* driver;
  // The report's second line; nothing for a fault left to the system,
  // which ends the process with the fault's code as its exit code.
  std::optional<std::string> raised;
  unsigned exit_code = 1;
  // What the clean-up actions of the frames that the failure left wrote.
  std::string cleaned_up = "clean-up\n";
  // What output.txt holds at the end, for the drivers that write to it.
  std::optional<std::string> output = std::nullopt;
};

const std::string Lines_Written = "first line\nsecond line\n";

void PrintTo(const Fault_Row& row, std::ostream* out) {
  *out << row.driver;
}

const Fault_Row Fault_Rows[] = {
    {"raise_datatype_misalignment", "CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT"},
    {"single_step", "PROGRAM_ERROR : EXCEPTION_SINGLE_STEP"},
    {"aligned_below_readable", "STORAGE_ERROR : stack overflow or erroneous memory access"},
    {"unaligned_below_readable", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
    // Aligned, but nothing may be read a page higher either.
    {"null_load", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
    {"raise_noncontinuable_exception", "PROGRAM_ERROR : EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {"raise_invalid_disposition", "PROGRAM_ERROR : EXCEPTION_INVALID_DISPOSITION"},
    {"raise_array_bounds_exceeded", "CONSTRAINT_ERROR : EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {"divide_by_zero", "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {"raise_integer_overflow", "CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW"},
    {"privileged_instruction", "PROGRAM_ERROR : EXCEPTION_PRIV_INSTRUCTION"},
    {"stack_overflow", "STORAGE_ERROR : EXCEPTION_STACK_OVERFLOW"},
    {"fault_in_frame_with_clean_up", "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO", 1,
     "inner clean-up\nclean-up\n"},
    {"fault_after_fault", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
    // Where the unwinder has nothing to walk, as after a call through a
    // null pointer or into data, the failure still leaves through every
    // frame's clean-up actions and completes the open file.
    {"null_call", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", 1, "clean-up\n", Lines_Written},
    // The lower of two pages that may be read: the row of a stack overflow.
    {"data_call", "STORAGE_ERROR : stack overflow or erroneous memory access", 1, "clean-up\n",
     Lines_Written},
    // The C runtime's own code faults, and its frames are unwound too.
    {"c_runtime_write", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", 1, "clean-up\n",
     Lines_Written},
    {"c_runtime_read", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", 1, "clean-up\n",
     Lines_Written},
    {"c_runtime_sort", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION", 1, "clean-up\n",
     Lines_Written},
    {"breakpoint", std::nullopt, 0x80000003, ""},
    {"illegal_instruction", std::nullopt, 0xC000001D, ""},
    {"raise_unmapped_code", std::nullopt, 0xE0000042, ""},
};

class Fault : public testing::TestWithParam<Fault_Row> {};

TEST_P(Fault, Ends_The_Program_As_Its_Row_Says) {
  const Fault_Row& row = GetParam();
  setenv("RUN_FRAME_DRIVER", row.driver, 1);
  Scratch_Directory directory;
  const Run_Result result = e2e::Run(directory);
  // An exit code reaches a POSIX parent as its lowest byte.
  EXPECT_EQ(result.exit_status, static_cast<int>(row.exit_code & 0xFF))
      << testing::PrintToString(result);
  if (row.raised) {
    EXPECT_TRUE(
        Same_Bytes(With_Line_Ends("\nraised " + *row.raised + "\n"), result.standard_error));
  } else {
    EXPECT_EQ(result.standard_error.find("raised"), std::string::npos) << result.standard_error;
  }
  EXPECT_TRUE(Same_Bytes(With_Line_Ends(row.cleaned_up), result.standard_output));
  if (row.output) {
    EXPECT_EQ(directory.Read_Output(), With_Line_Ends(*row.output));
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, Fault, testing::ValuesIn(Fault_Rows),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace e2e
