// The same-file refusal in a working folder whose name anyone may choose
// (output.txt a second name of input.txt):
// the report names the input as the copy opened it, so nothing of the
// folder's name reaches standard error, where it could break the report's
// lines, send the terminal a control sequence, or print the same as
// another name.
#include <filesystem>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

struct Name_Case {
  const char* name;
  std::string folder;
  // Why the case exists on Linux alone, if it does.
  const char* linux_only = nullptr;
};

void PrintTo(const Name_Case& name_case, std::ostream* out) {
  *out << name_case.name;
}

constexpr const char* Control_Bytes_In_Names_Are_Posix = "Windows allows no control bytes in names";

const Name_Case Name_Cases[] = {
    {.name = "Control_Bytes",
     .folder = "a\nb\033[2Jc\ad\re\x7f",
     .linux_only = Control_Bytes_In_Names_Are_Posix},
    // U+009B, which a terminal may interpret as the start of a control
    // sequence.
    {.name = "Control_Sequence_Introducer_In_UTF_8",
     .folder = "a\xc2\x9b"
               "2Jb"},
    // Would print the same as a folder that holds a line feed, were it
    // escaped.
    {.name = "Backslash_And_Letter_N",
     .folder = "a\\nb",
     .linux_only = "Windows takes a backslash for a separator"},
};

class Names_In_Reports : public testing::TestWithParam<Name_Case> {};

TEST_P(Names_In_Reports, Leave_The_Folder_Out_Of_The_Report) {
  const Name_Case& name_case = GetParam();
  if (name_case.linux_only != nullptr && On_Windows()) GTEST_SKIP() << name_case.linux_only;
  const Scratch_Directory directory;
  directory.Make_Directory(name_case.folder);
  directory.Write_File(name_case.folder + "/input.txt", "line\n");
  std::filesystem::create_hard_link(directory.Path_Of(name_case.folder + "/input.txt"),
                                    directory.Path_Of(name_case.folder + "/output.txt"));
  Run_Options options;
  options.working_directory = directory.Path_Of(name_case.folder);

  const Run_Result result = e2e::Run(directory, options);
  EXPECT_EQ(result.exit_status, 1) << testing::PrintToString(result);
  EXPECT_TRUE(Same_Bytes(With_Line_Ends(Report("raised FAILURES.IO_FAILURES.USE_ERROR : "
                                               "output.txt: is the same file as input.txt")),
                         result.standard_error))
      << "standard error";
  EXPECT_TRUE(Same_Contents("line\n", directory.Read_File(name_case.folder + "/input.txt")));
}

INSTANTIATE_TEST_SUITE_P(Cases, Names_In_Reports, testing::ValuesIn(Name_Cases),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace e2e
