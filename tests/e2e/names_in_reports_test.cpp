// The full name in the same-file report, in a working directory whose name
// anyone may choose: control bytes come out as visible escapes, so that the
// report stays two lines and sends the terminal nothing but text, and the
// cut at 200 bytes splits neither a UTF-8 character nor an escape.
#include <algorithm>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

const std::string Raised = "raised FAILURES.IO_FAILURES.USE_ERROR : ";
const std::string Same_File = "output.txt: is the same file as ";

constexpr std::size_t Longest_Message = 200;

struct Name_Case {
  const char* name;
  // Part of the folder's name, and how the report writes it.
  std::string part;
  std::string quoted;
  // Where in the message the part begins, put there by padding in front of
  // it; 0: no padding, the message is short.
  std::size_t at = 0;
  // The message's length once cut; 0: not cut.
  std::size_t kept = 0;
  // Why the case cannot exist for a program behind a runner, if so.
  const char* needs_the_native_platform = nullptr;
};

void PrintTo(const Name_Case& name_case, std::ostream* out) {
  *out << name_case.name;
}

constexpr const char* Control_Bytes_In_Names_Are_Posix =
    "the platform of a build behind a runner allows no control bytes in names";
const std::string Euro = "\xe2\x82\xac";

const Name_Case Name_Cases[] = {
    {.name = "Control_Bytes_Become_Escapes",
     .part = "a\nb\033[2Jc\ad\be\tf\vg\fh\ri\x7fj\x01k\x1f",
     .quoted = "a\\nb\\033[2Jc\\ad\\be\\tf\\vg\\fh\\ri\\177j\\001k\\037",
     .needs_the_native_platform = Control_Bytes_In_Names_Are_Posix},
    {.name = "Character_Across_The_Cut_Is_Left_Out",
     .part = Euro,
     .quoted = Euro,
     .at = Longest_Message - 2,
     .kept = Longest_Message - 2},
    {.name = "Character_Ending_At_The_Cut_Is_Kept",
     .part = Euro,
     .quoted = Euro,
     .at = Longest_Message - 3,
     .kept = Longest_Message},
    {.name = "Escape_Across_The_Cut_Is_Left_Out",
     .part = "\033",
     .quoted = "\\033",
     .at = Longest_Message - 3,
     .kept = Longest_Message - 3,
     .needs_the_native_platform = Control_Bytes_In_Names_Are_Posix},
    {.name = "Escape_Ending_At_The_Cut_Is_Kept",
     .part = "\033",
     .quoted = "\\033",
     .at = Longest_Message - 4,
     .kept = Longest_Message,
     .needs_the_native_platform = Control_Bytes_In_Names_Are_Posix},
};

// Refused with output.txt a link to input.txt in folder (relative to the
// scratch directory, "." for itself): the message of the report, or
// nothing when the report is not the refusal.
std::optional<std::string> Same_File_Message(const Scratch_Directory& directory,
                                             const std::string& folder) {
  directory.Write_File(folder + "/input.txt", "line\n");
  directory.Make_Symlink(folder + "/output.txt", "input.txt");
  Run_Options options;
  options.working_directory = directory.Path_Of(folder);
  const Run_Result result = e2e::Run(directory, options);
  const std::string report = With_Line_Ends("\n" + Raised);
  const std::string line_end = With_Line_Ends("\n");
  if (result.exit_status != 1 || !result.standard_error.starts_with(report) ||
      !result.standard_error.ends_with(line_end)) {
    ADD_FAILURE() << "not refused: " << testing::PrintToString(result);
    return std::nullopt;
  }
  return result.standard_error.substr(
      report.size(), result.standard_error.size() - report.size() - line_end.size());
}

class Names_In_Reports : public testing::TestWithParam<Name_Case> {};

TEST_P(Names_In_Reports, Keep_The_Report_Two_Lines_Of_Text) {
  const Name_Case& name_case = GetParam();
  if (name_case.needs_the_native_platform != nullptr && Under_Runner()) {
    GTEST_SKIP() << name_case.needs_the_native_platform;
  }
  const Scratch_Directory directory;
  // The scratch directory's full name as the program spells it, with its
  // separator behind: the report of the same refusal in the directory
  // itself gives it.
  const std::optional<std::string> shallow = Same_File_Message(directory, ".");
  ASSERT_TRUE(shallow && shallow->starts_with(Same_File) && shallow->ends_with("input.txt"))
      << shallow.value_or("");
  const std::string full_directory =
      shallow->substr(Same_File.size(), shallow->size() - Same_File.size() - 9);
  const char separator = full_directory.back();

  const std::size_t before = Same_File.size() + full_directory.size();
  if (name_case.at != 0) {
    ASSERT_LE(before, name_case.at) << "the scratch directory's name is too long for the case";
  }
  const std::size_t padding = name_case.at == 0 ? 0 : name_case.at - before;
  const std::string folder = std::string(padding, 'a') + name_case.part + "z";
  std::string whole = Same_File + full_directory + std::string(padding, 'a') + name_case.quoted +
                      "z" + separator + "input.txt";
  if (name_case.kept != 0) {
    ASSERT_GT(whole.size(), Longest_Message);
    whole.resize(name_case.kept);
  }
  directory.Make_Directory(folder);

  const std::optional<std::string> message = Same_File_Message(directory, folder);
  ASSERT_TRUE(message);
  EXPECT_TRUE(Same_Bytes(whole, *message)) << "message";
  EXPECT_TRUE(std::none_of(
      message->begin(), message->end(),
      [](char byte) { return static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F; }))
      << "a control byte in " << Escaped(*message);
}

INSTANTIATE_TEST_SUITE_P(Cases, Names_In_Reports, testing::ValuesIn(Name_Cases),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace e2e
