// The end-of-input test on its own: what it answers, what it takes from the
// stream and records, and that the reads after it lose and repeat nothing.
#include "support.h"

namespace text_files_test {
namespace {

using text_files::End_Of_File;

// A terminator that the look-ahead takes must still come back as a line. For "\n" from a file the
// answer is true with the line mark pending, and the next whole-line read gives "" before the end
// is met.
struct Look_Ahead_Case {
  const char* name;
  Input_Kind kind;
  std::string input;
  bool first_answer;
  bool line_mark_pending;  // after the first answer
  bool page_mark_pending;
  bool second_answer;
  std::vector<std::string> lines_after;  // what the whole-line reads give next
};

void PrintTo(const Look_Ahead_Case& look_ahead_case, std::ostream* out) {
  *out << look_ahead_case.name;
}

constexpr auto File = Input_Kind::Regular_File;
constexpr auto Pipe = Input_Kind::Pipe;

// The page mark is taken along with the line end before it only in the regular-file cases. For
// "\n\fa" a file records both marks, then reads "" and "a"; a pipe records the line mark alone,
// and the page mark stays as the first byte of "\fa".
const Look_Ahead_Case Look_Ahead_Cases[] = {
    {"Empty", File, "", true, false, false, true, {}},
    {"Ordinary_Byte_Is_Left", File, "a", false, false, false, false, {"a"}},
    {"Page_Mark_First_Is_Left", File, "\f", false, false, false, false, {"\f"}},
    {"Final_Line_End", File, "\n", true, true, false, true, {""}},
    {"Line_End_Then_Text", File, "\na", false, true, false, false, {"", "a"}},
    {"Two_Line_Ends", File, "\n\n", false, true, false, false, {"", ""}},
    {"Final_Line_End_And_Page_Mark", File, "\n\f", true, true, true, true, {""}},
    {"Final_Line_End_And_Page_Mark_Through_A_Pipe",
     Pipe,
     "\n\f",
     false,
     true,
     false,
     false,
     {"", "\f"}},
    {"Line_End_Page_Mark_Then_Text", File, "\n\fa", false, true, true, false, {"", "a"}},
    {"Line_End_Page_Mark_Then_Text_Through_A_Pipe",
     Pipe,
     "\n\fa",
     false,
     true,
     false,
     false,
     {"", "\fa"}},
    {"Line_End_And_Two_Page_Marks", File, "\n\f\f", false, true, true, false, {"", "\f"}},
};

class Look_Ahead : public testing::TestWithParam<Look_Ahead_Case> {};

TEST_P(Look_Ahead, Answers_Records_And_Loses_Nothing) {
  const Look_Ahead_Case& look_ahead_case = GetParam();
  const Opened_Input input(look_ahead_case.kind, look_ahead_case.input);
  EXPECT_EQ(End_Of_File(input.File()), look_ahead_case.first_answer);
  EXPECT_EQ(input.File()->line_mark_pending, look_ahead_case.line_mark_pending);
  EXPECT_EQ(input.File()->page_mark_pending, look_ahead_case.page_mark_pending);
  // Asking twice must not take a second terminator: for "\n\n" the answer is false both times, and
  // both empty lines are still read afterwards.
  EXPECT_EQ(End_Of_File(input.File()), look_ahead_case.second_answer);

  const Lines_Read read = Read_Every_Line(input.File());
  EXPECT_TRUE(Same_Entries(look_ahead_case.lines_after, read.lines));
  // Reading up to the end has to use up the recorded marks; one left set would stand for a
  // terminator that has already been delivered.
  EXPECT_FALSE(input.File()->line_mark_pending);
  EXPECT_FALSE(input.File()->page_mark_pending);
}

INSTANTIATE_TEST_SUITE_P(Cases, Look_Ahead, testing::ValuesIn(Look_Ahead_Cases),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace text_files_test
