// Processor faults in the Windows build: each row of the
// fault table with its kind and message, the failure propagating through
// the driver's clean-up actions to the report; and codes outside the table
// left to the system, with no report. Real faults where an instruction
// produces the code, the code raised where none does. The runs that end as
// on Linux are the shared ones; the rest are overridden or added here.
#include <windows.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"
#include "shared_fault_cases.h"

namespace e2e {
namespace {

using frame_test::After_Lines;
using frame_test::Frame_Case;

// Named by its driver, as the Windows tests are.
Frame_Case Raised(const char* driver, std::string_view raised) {
  return {.name = driver, .driver = driver, .standard_error = Report(raised)};
}

// The fault is unwound, in the driver's close and in the closing alike;
// the made file holds its two lines. The C runtime's fclose frees through
// calls of its own, which no program can intercept, so the faults come
// after it only.
Frame_Case After_Fclose(const char* driver, std::string_view raised) {
  return {.name = driver,
          .driver = driver,
          .settings = {{"RUN_FRAME_FILE", frame_test::Made_File}},
          .standard_error = Report(raised),
          .made_file = frame_test::Lines_Written};
}

// The process ends with the fault's code as its exit code.
Frame_Case Left_To_The_System(const char* driver, std::uint32_t code) {
  return {.name = driver,
          .driver = driver,
          .exit_status = static_cast<int>(code),
          .standard_output = ""};
}

std::vector<Frame_Case> Windows_Fault_Cases() {
  std::vector<Frame_Case> cases = frame_test::Common_Fault_Cases();
  std::ranges::move(frame_test::X86_Fault_Cases(), std::back_inserter(cases));
  return frame_test::Overridden_By_Name(
      std::move(cases),
      {
          Raised("raise_datatype_misalignment",
                 "raised CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT"),
          Raised("raise_noncontinuable_exception",
                 "raised PROGRAM_ERROR : EXCEPTION_NONCONTINUABLE_EXCEPTION"),
          Raised("raise_invalid_disposition",
                 "raised PROGRAM_ERROR : EXCEPTION_INVALID_DISPOSITION"),
          Raised("raise_array_bounds_exceeded",
                 "raised CONSTRAINT_ERROR : EXCEPTION_ARRAY_BOUNDS_EXCEEDED"),
          Raised("raise_integer_overflow", "raised CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW"),
          {.name = "fault_in_frame_with_clean_up",
           .driver = "fault_in_frame_with_clean_up",
           .standard_error = Report("raised CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"),
           .standard_output = "inner clean-up\nclean-up\n"},
          // Where the unwinder has nothing to unwind, as after a call through
          // a null pointer or into data, the failure still unwinds through
          // every frame's clean-up actions and completes the open file.
          After_Lines("null_call", "null_call",
                      "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"),
          // The lower of two readable pages: the row of a stack overflow.
          After_Lines("data_call", "data_call",
                      "raised STORAGE_ERROR : stack overflow or erroneous memory access"),
          // The C runtime's own code faults, and its frames are unwound too.
          After_Lines("c_runtime_write", "c_runtime_write",
                      "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"),
          After_Lines("c_runtime_read", "c_runtime_read",
                      "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"),
          After_Lines("c_runtime_sort", "c_runtime_sort",
                      "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"),
          // The C runtime's flush faults in the program-end closing, once:
          // the failure of that close is reported, whatever came first, and
          // exit flushes the buffer.
          After_Lines("closing_flush_faults_after_raise", "closing_flush_faults_after_raise",
                      "raised PROGRAM_ERROR : finalize/adjust raised exception"),
          After_Lines("closing_flush_faults_after_c_runtime_fault",
                      "closing_flush_faults_after_c_runtime_fault",
                      "raised PROGRAM_ERROR : finalize/adjust raised exception"),
          // The second of a long line's two writes faults in the C
          // runtime: the line's first part was written and stays as written,
          // without a terminator behind it.
          {.name = "second_write_of_a_long_line_faults",
           .driver = "second_write_of_a_long_line_faults",
           .settings = {{"RUN_FRAME_FILE", frame_test::Made_File}},
           .standard_error = Report("raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"),
           .made_file = "first\n" + std::string(488, 'x')},
          // A fault right after the C runtime's fclose: once fclose has
          // begun, the stream is never closed again, and the file keeps
          // the lines that its flush wrote out.
          After_Fclose("output_faults_after_fclose_in_the_drivers_close",
                       "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"),
          After_Fclose("output_faults_after_fclose_in_the_closing",
                       "raised PROGRAM_ERROR : finalize/adjust raised exception"),
          After_Fclose("input_faults_after_fclose_in_the_drivers_close",
                       "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"),
          After_Fclose("input_faults_after_fclose_in_the_closing",
                       "raised PROGRAM_ERROR : finalize/adjust raised exception"),
          Left_To_The_System("breakpoint", 0x80000003),
          Left_To_The_System("illegal_instruction", 0xC000001D),
          Left_To_The_System("raise_unmapped_code", 0xE0000042),
      });
}

class Fault : public testing::TestWithParam<Frame_Case> {
 protected:
  void TearDown() override {
    SetEnvironmentVariableA("RUN_FRAME_DRIVER", nullptr);
    for (const frame_test::Setting& setting : GetParam().settings) {
      SetEnvironmentVariableA(setting.name, nullptr);
    }
  }
};

TEST_P(Fault, Ends_The_Program_As_Its_Row_Says) {
  const Frame_Case& row = GetParam();
  // The driver inherits the environment of the test's process.
  SetEnvironmentVariableA("RUN_FRAME_DRIVER", row.driver);
  for (const frame_test::Setting& setting : row.settings) {
    SetEnvironmentVariableA(setting.name, setting.value.c_str());
  }
  Scratch_Directory directory;
  const Run_Result result = e2e::Run(directory, row.options);
  EXPECT_EQ(result.exit_status, row.exit_status) << testing::PrintToString(result);
  // wine reports a fault left to the system in words of its own.
  if (row.standard_error.empty()) {
    EXPECT_EQ(result.standard_error.find("raised"), std::string::npos)
        << Escaped(result.standard_error);
  } else {
    EXPECT_TRUE(Same_Bytes(With_Line_Ends(row.standard_error), result.standard_error));
  }
  EXPECT_TRUE(Same_Bytes(With_Line_Ends(row.standard_output), result.standard_output));
  if (row.made_file) {
    EXPECT_TRUE(
        Same_Contents(With_Line_Ends(*row.made_file), directory.Read_File(frame_test::Made_File)));
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, Fault, testing::ValuesIn(Windows_Fault_Cases()),
                         [](const testing::TestParamInfo<Frame_Case>& info) {
                           return std::string(info.param.driver);
                         });

}  // namespace
}  // namespace e2e
