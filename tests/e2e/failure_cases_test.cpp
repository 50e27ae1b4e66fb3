// Every way the copy can fail, as a user sees it: the exact report on
// standard error, what reached standard output and output.txt, and exit
// status 1.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <regex>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string Two_Lines = "first\nsecond\n";

const std::string Program_Error_Of_The_Closing =
    Report("raised PROGRAM_ERROR : finalize/adjust raised exception");

// Lines enough to fill the output stream's buffer many times over.
std::string Many_Lines() {
  std::string text;
  for (int line = 0; line < 2000; ++line) {
    text += "line " + std::to_string(line) + ": " + std::string(90, 'x') + '\n';
  }
  return text;
}

// Untouched: the file the test wrote is still there, byte for byte.
enum class Output_File { Absent, Bytes, Untouched, Directory, Not_Read };

struct Failure_Case {
  const char* name;
  // What input.txt holds before the run; nothing: there is none, or set_up
  // makes it.
  std::optional<std::string> input = Two_Lines;
  // What output.txt holds before the run; nothing: there is none, or
  // set_up makes it.
  std::optional<std::string> output = std::nullopt;
  Standard_Input standard_input = Standard_Input::Null_Device;
  Standard_Output standard_output = Standard_Output::Captured;
  Standard_Error standard_error = Standard_Error::Captured;
  // What else the case needs, once input.txt and output.txt are there.
  std::function<void(const Scratch_Directory&, Run_Options&)> set_up = nullptr;
  // With LF line ends; a report given as a pattern is an ECMAScript regex.
  std::string report;
  bool report_is_pattern = false;
  // Where the Windows program words the report otherwise.
  std::optional<std::string> report_on_windows = std::nullopt;
  std::string copied_to_standard_output = "";
  // Where standard output fails partway, it holds the copy of the lines
  // before the failing one: whole lines of the input, but not all of them.
  bool standard_output_cut = false;
  Output_File output_kind = Output_File::Absent;
  std::string output_file = "";
  // What input.txt must still hold, where the case could destroy it.
  std::optional<std::string> input_file = std::nullopt;
  // Why the case exists on Linux alone, if it does.
  const char* linux_only = nullptr;
  bool limits_the_address_space = false;
};

constexpr const char* Unprivileged_Only_On_Linux =
    "the file permissions that a run can be made to lack are Linux's; Windows has access lists";
constexpr const char* Full_Device_On_Linux = "a device that is always full is Linux's";
constexpr const char* No_Symbolic_Links_On_Windows =
    "the C++ library of the Windows build makes no symbolic links, nor does wine";

const std::string Same_File_As_The_Input =
    Report("raised FAILURES.IO_FAILURES.USE_ERROR : output.txt: is the same file as input.txt");
const std::string Input_Same_As_Standard_Output = Report(
    "raised FAILURES.IO_FAILURES.USE_ERROR : input.txt: is the same file as standard output");

// output.txt is a link to a device that is always full.
void Output_On_The_Full_Device(const Scratch_Directory& directory, Run_Options&) {
  directory.Make_Symlink(Output_Name, "/dev/full");
}

// Many lines, so that a write past the limit comes while lines are still
// being copied.
constexpr std::uint64_t File_Size_Limit = 10000;

const Failure_Case Failure_Cases[] = {
    {.name = "Missing_Input",
     .input = std::nullopt,
     .report =
         Report("raised FAILURES.IO_FAILURES.NAME_ERROR : input.txt: No such file or directory")},
    {.name = "Missing_Input_Leaves_An_Existing_Output_Untouched",
     .input = std::nullopt,
     .output = "old\n",
     .report =
         Report("raised FAILURES.IO_FAILURES.NAME_ERROR : input.txt: No such file or directory"),
     .output_kind = Output_File::Untouched,
     .output_file = "old\n"},
    {.name = "Input_Is_A_Directory",
     .input = std::nullopt,
     .set_up = [](const Scratch_Directory& directory,
                  Run_Options&) { directory.Make_Directory(Input_Name); },
     .report = Report("raised FAILURES.IO_FAILURES.USE_ERROR : input.txt: Is a directory")},
    {.name = "Input_Unreadable",
     .set_up =
         [](const Scratch_Directory& directory, Run_Options& options) {
           directory.Set_Permissions(Input_Name, fs::perms::none);
           options.unprivileged = true;
         },
     .report = Report("raised FAILURES.IO_FAILURES.USE_ERROR : input.txt: Permission denied"),
     .linux_only = Unprivileged_Only_On_Linux},
    {.name = "Output_Is_A_Directory",
     .set_up = [](const Scratch_Directory& directory,
                  Run_Options&) { directory.Make_Directory(Output_Name); },
     .report = Report("raised FAILURES.IO_FAILURES.USE_ERROR : output.txt: Is a directory"),
     .output_kind = Output_File::Directory},
    {.name = "Output_Read_Only",
     .output = "old\n",
     .set_up =
         [](const Scratch_Directory& directory, Run_Options& options) {
           directory.Set_Permissions(
               Output_Name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
           options.unprivileged = true;
         },
     .report = Report("raised FAILURES.IO_FAILURES.USE_ERROR : output.txt: Permission denied"),
     .output_kind = Output_File::Untouched,
     .output_file = "old\n",
     // Windows marks a file read-only too, but the harness there has no
     // privilege to drop, and wine, run by root, writes such a file.
     .linux_only = "a run that cannot pass over a read-only mark is made on Linux alone"},
    {.name = "Output_In_A_Directory_Without_Write_Permission",
     .set_up =
         [](const Scratch_Directory& directory, Run_Options& options) {
           directory.Set_Permissions(".", fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
           options.unprivileged = true;
         },
     .report = Report("raised FAILURES.IO_FAILURES.USE_ERROR : output.txt: Permission denied"),
     .linux_only = Unprivileged_Only_On_Linux},
    // Reading the start of the process's own memory fails with EIO. A read
    // failure names the source location of the check in the reader.
    {.name = "Read_Error_Before_The_First_Line",
     .input = std::nullopt,
     .set_up = [](const Scratch_Directory& directory,
                  Run_Options&) { directory.Make_Symlink(Input_Name, "/proc/self/mem"); },
     .report = "\nraised FAILURES\\.IO_FAILURES\\.DEVICE_ERROR : [a-z_]+\\.cpp:[0-9]+\n",
     .report_is_pattern = true,
     .output_kind = Output_File::Bytes,
     .output_file = "\n",
     .linux_only = "/proc/self/mem is a Linux file"},
    // Every line fits the output's buffer, so the close finds the device full.
    {.name = "Output_On_A_Full_Device_Fails_At_Its_Close",
     .set_up = Output_On_The_Full_Device,
     .report = Report("raised FAILURES.IO_FAILURES.DEVICE_ERROR : No space left on device"),
     .copied_to_standard_output = Two_Lines,
     .output_kind = Output_File::Not_Read,
     .linux_only = Full_Device_On_Linux},
    {.name = "Output_On_A_Full_Device_Fails_In_A_Put_Line",
     .input = Many_Lines(),
     .set_up = Output_On_The_Full_Device,
     .report = Report("raised FAILURES.IO_FAILURES.DEVICE_ERROR : No space left on device"),
     .copied_to_standard_output = Many_Lines(),
     .standard_output_cut = true,
     .output_kind = Output_File::Not_Read,
     .linux_only = Full_Device_On_Linux},
    // In each of these, the first line was written to output.txt before
    // standard output failed, and the closing at the end completed the file.
    {.name = "Standard_Output_On_A_Full_Device",
     .standard_output = Standard_Output::Full_Device,
     .report = Report("raised FAILURES.IO_FAILURES.DEVICE_ERROR : No space left on device"),
     .output_kind = Output_File::Bytes,
     .output_file = "first\n",
     .linux_only = Full_Device_On_Linux},
    {.name = "Standard_Output_On_A_Pipe_Without_Reader",
     .standard_output = Standard_Output::Broken_Pipe,
     .report = Report("raised FAILURES.IO_FAILURES.DEVICE_ERROR : Broken pipe"),
     // The Windows C library has no error number of its own for a pipe
     // without reader.
     .report_on_windows = Report("raised FAILURES.IO_FAILURES.DEVICE_ERROR : Invalid argument"),
     .output_kind = Output_File::Bytes,
     .output_file = "first\n"},
    {.name = "Standard_Output_Closed",
     .standard_output = Standard_Output::Closed,
     .report = Report("raised FAILURES.IO_FAILURES.DEVICE_ERROR : Bad file descriptor"),
     .output_kind = Output_File::Bytes,
     .output_file = "first\n"},
    // Neither file may land on descriptor 0 or 1: the lines for standard
    // output would go into output.txt.
    {.name = "Standard_Output_And_Standard_Input_Closed",
     .standard_input = Standard_Input::Closed,
     .standard_output = Standard_Output::Closed,
     .report = Report("raised FAILURES.IO_FAILURES.DEVICE_ERROR : Bad file descriptor"),
     .output_kind = Output_File::Bytes,
     .output_file = "first\n"},
    {.name = "Standard_Error_Closed_Loses_The_Report",
     .standard_output = Standard_Output::Broken_Pipe,
     .standard_error = Standard_Error::Closed,
     .report = "",
     .output_kind = Output_File::Bytes,
     .output_file = "first\n"},
    // Standard output fails first; then closing output.txt fails, and only
    // that is reported.
    {.name = "Failing_Close_Of_The_Output_Replaces_The_Failure",
     .standard_output = Standard_Output::Full_Device,
     .set_up = Output_On_The_Full_Device,
     .report = Program_Error_Of_The_Closing,
     .output_kind = Output_File::Not_Read,
     .linux_only = Full_Device_On_Linux},
    // Both names lead to one file: truncating output.txt would destroy the
    // input, and the copy would then report success.
    {.name = "Output_Is_A_Symbolic_Link_To_The_Input",
     .set_up = [](const Scratch_Directory& directory,
                  Run_Options&) { directory.Make_Symlink(Output_Name, Input_Name); },
     .report = Same_File_As_The_Input,
     .output_kind = Output_File::Not_Read,
     .input_file = Two_Lines,
     .linux_only = No_Symbolic_Links_On_Windows},
    {.name = "Output_Is_A_Hard_Link_Of_The_Input",
     .set_up =
         [](const Scratch_Directory& directory, Run_Options&) {
           fs::create_hard_link(directory.Path_Of(Input_Name), directory.Path_Of(Output_Name));
         },
     .report = Same_File_As_The_Input,
     .output_kind = Output_File::Not_Read,
     .input_file = Two_Lines},
    {.name = "Input_Is_A_Symbolic_Link_To_The_Output",
     .input = std::nullopt,
     .output = Two_Lines,
     .set_up = [](const Scratch_Directory& directory,
                  Run_Options&) { directory.Make_Symlink(Input_Name, Output_Name); },
     .report = Same_File_As_The_Input,
     .output_kind = Output_File::Untouched,
     .output_file = Two_Lines,
     .linux_only = No_Symbolic_Links_On_Windows},
    // Reading what it appends, the copy would never end; output.txt is
    // neither created nor truncated.
    {.name = "Standard_Output_Appended_To_The_Input",
     .output = "old\n",
     .standard_output = Standard_Output::Appended_To_Input,
     .report = Input_Same_As_Standard_Output,
     .output_kind = Output_File::Untouched,
     .output_file = "old\n",
     .input_file = Two_Lines},
    // Standard output writes into the FIFO that is the input: the copy
    // would read each line back for ever, and output.txt grow with it.
    {.name = "Standard_Output_Into_The_Input_Fifo",
     .input = std::nullopt,
     .output = "old\n",
     .standard_output = Standard_Output::Read_Write_On_Input,
     .set_up =
         [](const Scratch_Directory&, Run_Options& options) {
           options.input_fifo_bytes = Two_Lines;
           options.time_limit = std::chrono::seconds(20);
         },
     .report = Input_Same_As_Standard_Output,
     .output_kind = Output_File::Untouched,
     .output_file = "old\n",
     .linux_only = "Windows has no FIFOs"},
    // Written over from its start, the input would lose lines not yet read.
    {.name = "Standard_Output_Read_Write_On_The_Input",
     .standard_output = Standard_Output::Read_Write_On_Input,
     .report = Input_Same_As_Standard_Output,
     .input_file = Two_Lines},
    // The write past the limit fails instead of ending the program by a
    // signal; output.txt holds what the limit let through.
    {.name = "Output_Past_The_File_Size_Limit",
     .input = Many_Lines(),
     .set_up = [](const Scratch_Directory&,
                  Run_Options& options) { options.file_size_limit = File_Size_Limit; },
     .report = Report("raised FAILURES.IO_FAILURES.DEVICE_ERROR : File too large"),
     .copied_to_standard_output = Many_Lines(),
     .standard_output_cut = true,
     .output_kind = Output_File::Bytes,
     .output_file = Many_Lines().substr(0, File_Size_Limit),
     .linux_only = "the file-size limit and its signal are Linux's"},
    // Where no device can be opened, the closed descriptors must still not
    // be allocated to input.txt or output.txt.
    {.name = "Standard_Output_And_Standard_Input_Closed_Without_Devices",
     .standard_input = Standard_Input::Closed,
     .standard_output = Standard_Output::Closed,
     .set_up = [](const Scratch_Directory&,
                  Run_Options& options) { options.without_devices = true; },
     .report = Report("raised FAILURES.IO_FAILURES.DEVICE_ERROR : Bad file descriptor"),
     .output_kind = Output_File::Bytes,
     .output_file = "first\n",
     .linux_only = "hiding the devices takes a mount namespace, which is Linux's"},
    // The line reader's buffer grows beyond what remains of the address
    // space.
    {.name = "Line_Too_Long_For_The_Memory_Left",
     .input = "before\n" + std::string(std::size_t{16} << 20, 'y'),
     .set_up = [](const Scratch_Directory&,
                  Run_Options& options) { options.address_space_limit = std::uint64_t{48} << 20; },
     .report = Report("raised STORAGE_ERROR : line storage exhausted"),
     .copied_to_standard_output = "before\n",
     .output_kind = Output_File::Bytes,
     .output_file = "before\n",
     .limits_the_address_space = true},
};

void PrintTo(const Failure_Case& failure_case, std::ostream* out) {
  *out << failure_case.name;
}

testing::AssertionResult Whole_Lines_But_Not_All(std::string_view all, std::string_view actual) {
  if (actual.size() >= all.size() || !all.starts_with(actual) ||
      (!actual.empty() && !actual.ends_with('\n'))) {
    return testing::AssertionFailure() << "not a proper prefix of whole lines: " << actual.size()
                                       << " bytes " << Escaped(actual, 80);
  }
  return testing::AssertionSuccess();
}

class Failure : public testing::TestWithParam<Failure_Case> {};

TEST_P(Failure, Ends_With_Its_Report) {
  const Failure_Case& failure_case = GetParam();
  if (failure_case.linux_only != nullptr && On_Windows()) GTEST_SKIP() << failure_case.linux_only;
  if (failure_case.limits_the_address_space) {
    if (const std::optional<std::string> reason = Address_Space_Not_The_Programs()) {
      GTEST_SKIP() << *reason;
    }
  }
  const Scratch_Directory directory;
  if (failure_case.input) directory.Write_Input(*failure_case.input);
  if (failure_case.output) directory.Write_Output(*failure_case.output);
  Run_Options options;
  options.standard_input = failure_case.standard_input;
  options.standard_output = failure_case.standard_output;
  options.standard_error = failure_case.standard_error;
  if (failure_case.set_up) failure_case.set_up(directory, options);
  if (const std::optional<std::string> reason = Right_Not_Given(options)) GTEST_SKIP() << *reason;

  const Run_Result result = e2e::Run(directory, options);
  SCOPED_TRACE(testing::PrintToString(result));
  EXPECT_EQ(result.exit_status, 1);
  const std::string report = With_Line_Ends(On_Windows() && failure_case.report_on_windows
                                                ? *failure_case.report_on_windows
                                                : failure_case.report);
  if (failure_case.report_is_pattern) {
    EXPECT_TRUE(std::regex_match(result.standard_error, std::regex(report)))
        << "standard error " << Escaped(result.standard_error) << " is not the report " << report;
  } else {
    EXPECT_TRUE(Same_Bytes(report, result.standard_error)) << "standard error";
  }
  const std::string copy = With_Line_Ends(failure_case.copied_to_standard_output);
  if (failure_case.standard_output_cut) {
    EXPECT_TRUE(Whole_Lines_But_Not_All(copy, result.standard_output)) << "standard output";
  } else {
    EXPECT_TRUE(Same_Bytes(copy, result.standard_output)) << "standard output";
  }

  switch (failure_case.output_kind) {
    case Output_File::Absent:
      EXPECT_FALSE(fs::exists(fs::symlink_status(directory.Path_Of(Output_Name))))
          << "output.txt was created";
      break;
    case Output_File::Bytes: {
      const std::optional<std::string> output = directory.Read_Output();
      ASSERT_TRUE(output) << "output.txt does not exist";
      EXPECT_TRUE(Same_Bytes(With_Line_Ends(failure_case.output_file), output.value_or("")))
          << "output.txt";
      break;
    }
    case Output_File::Untouched:
      EXPECT_TRUE(Same_Contents(failure_case.output_file, directory.Read_Output())) << "output.txt";
      break;
    case Output_File::Directory:
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(directory.Path_Of(Output_Name))));
      break;
    case Output_File::Not_Read:
      break;
  }
  if (failure_case.input_file) {
    EXPECT_TRUE(Same_Contents(failure_case.input_file, directory.Read_File(Input_Name)))
        << "input.txt";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Failure, testing::ValuesIn(Failure_Cases),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace e2e
