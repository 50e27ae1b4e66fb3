// What the text mode of the Windows build does to the bytes: CR LF and LF
// both end a line on reading, Ctrl-Z ends the input, and every line end
// written to output.txt and to standard output is CR LF (those of the
// failure report are checked by the shared tables, which run here too).
// The expectations are spelt out byte for byte rather than derived from LF
// text, so that a translation done twice or not at all shows.
#include "harness.h"

namespace e2e {
namespace {

struct Text_Mode_Case {
  const char* name;
  std::string input;
  std::string copy;   // output.txt
  std::string shown;  // standard output
};

void PrintTo(const Text_Mode_Case& text_case, std::ostream* out) {
  *out << text_case.name;
}

// CR LF lines of every length up to longest, so that pairs fall on every
// boundary of the reader's chunks and of the stream's buffer.
std::string Cr_Lf_Lines_Of_Every_Length(std::size_t longest) {
  std::string text;
  for (std::size_t length = 0; length <= longest; ++length) text += Pattern(length) + "\r\n";
  return text;
}

class Text_Mode : public testing::TestWithParam<Text_Mode_Case> {};

TEST_P(Text_Mode, Copies) {
  const Text_Mode_Case& text_case = GetParam();
  Scratch_Directory directory;
  directory.Write_Input(text_case.input);
  const Run_Result result = e2e::Run(directory);
  ASSERT_EQ(result.exit_status, 0) << testing::PrintToString(result);
  EXPECT_TRUE(Same_Contents(text_case.copy, directory.Read_Output()));
  EXPECT_TRUE(Same_Bytes(text_case.shown, result.standard_output));
  EXPECT_TRUE(Same_Bytes("", result.standard_error));
}

const Text_Mode_Case Text_Mode_Cases[] = {
    {"Lf_And_Cr_Lf_Each_End_A_Line", "a\nb\r\n", "a\r\nb\r\n", "a\r\nb\r\n"},
    // Only output.txt is completed with a line end when it is closed.
    {"Empty_Input_Gives_One_Line_End", "", "\r\n", ""},
    {"Ctrl_Z_Ends_The_Input", "x\ny\x1az\r\nmore\r\n", "x\r\ny\r\n", "x\r\ny\r\n"},
    {"Ctrl_Z_First_Leaves_Nothing_To_Copy", "\032a\r\n", "\r\n", ""},
    {"Lone_Cr_Is_A_Byte_Of_The_Line", "a\rb\n", "a\rb\r\n", "a\rb\r\n"},
    {"Cr_Before_Cr_Lf_Stays_In_The_Line", "a\r\r\n", "a\r\r\n", "a\r\r\n"},
    {"Cr_Lf_Lines_Of_Every_Length_Up_To_1100", Cr_Lf_Lines_Of_Every_Length(1100),
     Cr_Lf_Lines_Of_Every_Length(1100), Cr_Lf_Lines_Of_Every_Length(1100)},
    {"Page_Mark_After_Cr_Lf_Is_Skipped", "a\r\n\fb\r\n", "a\r\nb\r\n", "a\r\nb\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Windows, Text_Mode, testing::ValuesIn(Text_Mode_Cases),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace e2e
