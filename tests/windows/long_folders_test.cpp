// Working folders whose full path is longer than a name as given may be:
// more than 260 bytes once converted to UTF-8 though fewer units in UTF-16,
// or, in ASCII, so long that the full names of input.txt and output.txt
// pass MAX_PATH. The copy works there, and so does the refusal of an
// output.txt that is the input under another name.
#include <algorithm>
#include <filesystem>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// MAX_PATH: the buffer size for a path and its NUL, and the most bytes of a
// name as given.
constexpr std::size_t Longest_Name = 260;

// Every character here is one UTF-16 unit: none lies beyond the first plane.
std::size_t Utf_16_Units(std::string_view utf_8) {
  return static_cast<std::size_t>(std::count_if(utf_8.begin(), utf_8.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

struct Folder_Case {
  const char* name;
  std::string folder;
  // The length of the folder's full path in UTF-16 units; 0: whatever the
  // folder's name gives.
  std::size_t full_path_length = 0;
};

void PrintTo(const Folder_Case& folder_case, std::ostream* out) {
  *out << folder_case.name;
}

std::string Repeated(std::string_view text, std::size_t count) {
  std::string repeated;
  for (std::size_t time = 0; time < count; ++time) repeated += text;
  return repeated;
}

// The full name in UTF-8, as the program would see it.
std::string Full_Name(const fs::path& path) {
  const std::u8string utf_8 = path.u8string();
  std::string name(utf_8.begin(), utf_8.end());
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

fs::path In_Utf_8(std::string_view name) {
  return std::u8string(name.begin(), name.end());
}

// Folders whose paths have the wanted length in UTF-16 units, up to 258, the
// longest working folder that a process can be started in.
std::vector<Folder_Case> Folder_Cases() {
  std::vector<Folder_Case> cases = {
      {"Two_Byte_Letters", Repeated("\xc3\x84", 120)},
      {"Three_Byte_Characters", Repeated("\xe4\xb8\xad", 80)},
  };
  for (const std::size_t length : {249, 250, 251, 252, 253, 254, 255, 258}) {
    cases.push_back({"", "", length});
  }
  return cases;
}

class Long_Folder : public testing::TestWithParam<Folder_Case> {
 protected:
  void SetUp() override {
    const Folder_Case& folder_case = GetParam();
    const fs::path scratch = fs::canonical(directory_.Path());
    folder_ = folder_case.folder;
    if (folder_case.full_path_length != 0) {
      const std::size_t taken = Full_Name(scratch).size() + 1;
      ASSERT_LT(taken, folder_case.full_path_length) << "the scratch folder is too deep";
      folder_ = std::string(folder_case.full_path_length - taken, 'D');
    }
    // Otherwise the case shows nothing that a short folder would not: the
    // full name, its NUL included, takes more than 260 bytes in UTF-8, and
    // in ASCII more than 260 units too; otherwise fewer.
    const std::string input = Full_Name(scratch / In_Utf_8(folder_) / Input_Name);
    const std::string output = Full_Name(scratch / In_Utf_8(folder_) / Output_Name);
    if (folder_case.full_path_length == 0) {
      ASSERT_GT(input.size(), Longest_Name) << input;
      ASSERT_LT(Utf_16_Units(output), Longest_Name) << output;
    } else {
      ASSERT_GE(output.size(), Longest_Name) << output;
    }
    directory_.Make_Directory(folder_);
    options_.working_directory = scratch / In_Utf_8(folder_);
  }

  std::string In_Folder(std::string_view name) const { return folder_ + '/' + std::string(name); }

  Scratch_Directory directory_;
  Run_Options options_;
  std::string folder_;
};

TEST_P(Long_Folder, Copies) {
  directory_.Write_File(In_Folder(Input_Name), "deep\n");
  const Run_Result result = e2e::Run(directory_, options_);
  EXPECT_EQ(result.exit_status, 0) << testing::PrintToString(result);
  EXPECT_TRUE(Same_Bytes(With_Line_Ends("deep\n"), result.standard_output));
  EXPECT_TRUE(Same_Bytes("", result.standard_error));
  EXPECT_TRUE(
      Same_Contents(With_Line_Ends("deep\n"), directory_.Read_File(In_Folder(Output_Name))));
}

TEST_P(Long_Folder, Refuses_An_Output_That_Is_The_Input) {
  directory_.Write_File(In_Folder(Input_Name), "deep\n");
  fs::create_hard_link(directory_.Path_Of(In_Folder(Input_Name)),
                       directory_.Path_Of(In_Folder(Output_Name)));
  const Run_Result result = e2e::Run(directory_, options_);
  EXPECT_EQ(result.exit_status, 1) << testing::PrintToString(result);
  EXPECT_TRUE(Same_Bytes("", result.standard_output));
  EXPECT_TRUE(Same_Contents("deep\n", directory_.Read_File(In_Folder(Input_Name))));
  EXPECT_TRUE(Same_Bytes(
      With_Line_Ends(Report(
          "raised FAILURES.IO_FAILURES.USE_ERROR : output.txt: is the same file as input.txt")),
      result.standard_error));
}

INSTANTIATE_TEST_SUITE_P(Windows, Long_Folder, testing::ValuesIn(Folder_Cases()),
                         [](const testing::TestParamInfo<Folder_Case>& info) {
                           const Folder_Case& folder_case = info.param;
                           if (folder_case.full_path_length == 0)
                             return std::string(folder_case.name);
                           return "Ascii_Path_Of_" + std::to_string(folder_case.full_path_length);
                         });

}  // namespace
}  // namespace e2e
