// The whole-line read over inputs that reach every path of the reader: the
// chunk and buffer edges, page marks, and bytes that look like terminators.
#include "failures/kinds.h"
#include "support.h"
#include "text_files/internal.h"

namespace text_files_test {
namespace {

using failures::io_failures::End_Error;
using text_files::Get_Line;

using Lines = std::vector<std::string>;

struct Read_Case {
  std::string name;
  std::string input;
  Lines lines;                                     // what every input kind gives
  std::optional<Lines> pipe_lines = std::nullopt;  // where a pipe gives something else

  // A case without pipe_lines expects the same lines from both kinds. For "a\n\fb\n" they differ:
  // a file gives "a" and "b", a pipe "a" and "\fb".
  const Lines& Expected(Input_Kind kind) const {
    return kind == Input_Kind::Pipe && pipe_lines ? *pipe_lines : lines;
  }
};

void PrintTo(const Read_Case& read_case, std::ostream* out) {
  *out << read_case.name;
}

std::string High_Bytes() {
  std::string bytes;
  // The counter is an int because an unsigned char could not pass 255 and the loop would not end.
  // Where char is signed, byte 255 becomes -1, the value of EOF on Linux, so a reader that mixed
  // the two up would stop early here.
  for (int byte = 128; byte <= 255; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

std::vector<Read_Case> Read_Cases() {
  using namespace std::string_literals;
  // Inputs with a NUL inside need the s suffix: without it the string would be built from a
  // pointer and end at the first NUL, turning "a\0b\n" into "a". A file's page mark vanishes only
  // directly after a line end, and just one of them: "\fa\n" keeps its mark, while "a\n\f\fb\n"
  // gives "a" and "\fb".
  std::vector<Read_Case> cases = {
      {"Empty", "", {}},
      {"One_Line_End", "\n", {""}},
      {"Two_Line_Ends", "\n\n", {"", ""}},
      {"Unterminated", "abc", {"abc"}},
      {"Cr_Lf_Keeps_The_Cr", "abc\r\n", {"abc\r"}},
      {"Lone_Cr", "a\rb\n", {"a\rb"}},
      {"Cr_At_The_End", "ab\r", {"ab\r"}},
      {"Nul_Inside", "a\0b\n"s, {"a\0b"s}},
      {"Nul_Before_The_Terminator", "ab\0\nc\n"s, {"ab\0"s, "c"}},
      {"Nul_Ending_An_Unterminated_Line", "ab\0"s, {"ab\0"s}},
      {"Nul_Alone", "\0\n\0"s, {"\0"s, "\0"s}},
      {"Nul_Ending_A_Chunk_Of_An_Unterminated_Line", Pattern(77) + "\0"s, {Pattern(77) + "\0"s}},
      {"High_Bytes", High_Bytes() + "\n" + High_Bytes(), {High_Bytes(), High_Bytes()}},
      {"Page_Mark_At_The_Start", "\fa\n", {"\fa"}},
      {"Page_Mark_Inside", "a\fb\f\n", {"a\fb\f"}},
      {"Page_Mark_Alone", "\f", {"\f"}},
      {"Page_Mark_After_A_Line_End", "a\n\fb\n", {"a", "b"}, Lines{"a", "\fb"}},
      {"Two_Page_Marks_After_A_Line_End", "a\n\f\fb\n", {"a", "\fb"}, Lines{"a", "\f\fb"}},
      {"Final_Page_Mark", "a\n\f", {"a"}, Lines{"a", "\f"}},
      {"Final_Two_Page_Marks", "a\n\f\f", {"a", "\f"}, Lines{"a", "\f\f"}},
      {"Page_Mark_After_An_Empty_Line", "\n\f\n", {"", ""}, Lines{"", "\f"}},
      {"Line_500_Lf_Ff_Ff_Text",
       Pattern(500) + "\n\f\ftext\n",
       {Pattern(500), "\ftext"},
       Lines{Pattern(500), "\f\ftext"}},
      {"Line_500_Lf_Ff_Text",
       Pattern(500) + "\n\ftext",
       {Pattern(500), "text"},
       Lines{Pattern(500), "\ftext"}},
      {"Line_500_Lf_Ff_Lf", Pattern(500) + "\n\f\n", {Pattern(500), ""}, Lines{Pattern(500), "\f"}},
      {"Line_500_Then_Empty_Line", Pattern(500) + "\n\n", {Pattern(500), ""}},
  };
  // Lines of 500, 1000, 2000 and 4000 bytes fill the storage exactly as it doubles, and their
  // neighbours fall just short of that or just past it.
  for (std::size_t length :
       {78, 79, 80, 158, 159, 160, 499, 500, 501, 999, 1000, 1001, 2000, 2001, 4000}) {
    const std::string line = Pattern(length);
    const std::string size = std::to_string(length);
    cases.push_back({"Line_" + size + "_Terminated", line + "\nnext\n", {line, "next"}});
    cases.push_back({"Line_" + size + "_Unterminated", line, {line}});
    // The two bytes in front shift where the line lies in the stream, so its end does not fall at
    // the same offset as in the case before.
    cases.push_back({"Line_" + size + "_After_Another", "x\n" + line, {"x", line}});
  }
  // A line that fills its buffers exactly makes the reader look ahead for
  // the end of the input: the terminator and page mark it takes there must
  // not come back as another line.
  for (std::size_t length : {500, 1000, 2000, 4000}) {
    const std::string line = Pattern(length);
    const std::string size = std::to_string(length);
    cases.push_back({"Line_" + size + "_Lf_At_The_End", line + "\n", {line}});
    // From a file, 500 bytes and "\n\f" are one line and then the end. From a pipe the page mark
    // is text, so it forms a second, unterminated line.
    cases.push_back(
        {"Line_" + size + "_Lf_Ff_At_The_End", line + "\n\f", {line}, Lines{line, "\f"}});
  }
  return cases;
}

class Whole_Line_Read : public testing::TestWithParam<std::tuple<Input_Kind, Read_Case>> {};

TEST_P(Whole_Line_Read, Gives_Every_Line_Then_End_Error) {
  const auto& [kind, read_case] = GetParam();
  const Opened_Input input(kind, read_case.input);
  const Lines_Read read = Read_Every_Line(input.File());
  EXPECT_TRUE(Same_Entries(read_case.Expected(kind), read.lines));
  EXPECT_THAT(read.end, Failed_With(End_Error));
  // The end stays the end.
  EXPECT_THAT(Failure_Of([&] { Whole_Line(input.File()); }), Failed_With(End_Error));
}

// Here one Line is filled again and again, so bytes or a length left from a longer line would show
// in the shorter one after it, such as "next" after 4000 bytes.
TEST_P(Whole_Line_Read, Gives_The_Same_Lines_Into_One_Line_Storage) {
  const auto& [kind, read_case] = GetParam();
  const Opened_Input input(kind, read_case.input);
  const Lines_Read read = Read_Every_Line_Into_One(input.File());
  EXPECT_TRUE(Same_Entries(read_case.Expected(kind), read.lines));
  EXPECT_THAT(read.end, Failed_With(End_Error));
}

INSTANTIATE_TEST_SUITE_P(Cases, Whole_Line_Read,
                         testing::Combine(testing::Values(Input_Kind::Regular_File,
                                                          Input_Kind::Pipe),
                                          testing::ValuesIn(Read_Cases())),
                         [](const testing::TestParamInfo<Whole_Line_Read::ParamType>& info) {
                           // Each case runs for both kinds, and GoogleTest requires distinct test
                           // names, so the kind is put in front.
                           const char* kind =
                               std::get<0>(info.param) == Input_Kind::Pipe ? "Pipe_" : "File_";
                           return kind + std::get<1>(info.param).name;
                         });

// The longest line is made short here, so that its edge is reached without
// a file of gigabytes; the read is the one that every line takes.
struct Longest_Line_Case {
  const char* name;
  // The limit counts the bytes of the line without its terminator: with 1000, a line of 1000 bytes
  // and its line end is still delivered.
  std::size_t longest;
  std::string input;
  Lines lines;  // before the end, or before the failure when too_long
  bool too_long = false;
};

void PrintTo(const Longest_Line_Case& longest_case, std::ostream* out) {
  *out << longest_case.name;
}

// A limit of 700 leaves room for a last step of 200 bytes after the first 500, where doubling
// would overshoot it. In the last case "a" is delivered before the line of 1001 bytes fails.
const Longest_Line_Case Longest_Line_Cases[] = {
    // On the doubling path (500, 500) and off it (500, 200).
    {"At_The_Limit_Then_Another_Line", 1000, Pattern(1000) + "\nb\n", {Pattern(1000), "b"}},
    {"At_An_Uneven_Limit_Then_Another_Line", 700, Pattern(700) + "\nb\n", {Pattern(700), "b"}},
    {"At_The_Limit_Then_A_Page_Mark_And_A_Line",
     1000,
     Pattern(1000) + "\n\fb\n",
     {Pattern(1000), "b"}},
    {"At_The_Limit_At_The_End", 1000, "a\n" + Pattern(1000), {"a", Pattern(1000)}},
    {"One_Past_The_Limit", 1000, "a\n" + Pattern(1001) + "\nb\n", {"a"}, true},
};

class Longest_Line : public testing::TestWithParam<std::tuple<Input_Kind, Longest_Line_Case>> {};

TEST_P(Longest_Line, Is_Delivered_Whatever_Follows_And_Only_A_Longer_One_Fails) {
  const auto& [kind, longest_case] = GetParam();
  const Opened_Input input(kind, longest_case.input);
  Lines lines;
  const std::optional<Failure> end = Failure_Of([&] {
    // The cases hold at most a few lines, so a failure ends the loop well before 10 rounds. The
    // bound stops a reader that never reports the end, and the result would then hold no failure
    // to match.
    for (std::size_t count = 0; count < 10; ++count) {
      text_files::Line line;
      text_files::Get_Line_Up_To(input.File(), line, longest_case.longest);
      // The bytes are copied into a string because the view points into a Line that is destroyed
      // at the end of the round.
      lines.emplace_back(line.View());
    }
  });
  Lines expected = longest_case.lines;
  // A page mark is kept in a line read from anything but a regular file.
  if (kind == Input_Kind::Pipe && longest_case.input.find('\f') != std::string::npos) {
    // This relies on the page mark standing directly before the last expected line, as in the one
    // case that has it, where "b" becomes "\fb". A new case with the mark elsewhere would need
    // another rule.
    expected.back() = "\f" + expected.back();
  }
  EXPECT_TRUE(Same_Entries(expected, lines));
  if (longest_case.too_long) {
    EXPECT_THAT(end, Failed_With(failures::Storage_Error, "line storage exhausted"));
  } else {
    EXPECT_THAT(end, Failed_With(End_Error));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Longest_Line,
                         testing::Combine(testing::Values(Input_Kind::Regular_File,
                                                          Input_Kind::Pipe),
                                          testing::ValuesIn(Longest_Line_Cases)),
                         [](const testing::TestParamInfo<Longest_Line::ParamType>& info) {
                           const char* kind =
                               std::get<0>(info.param) == Input_Kind::Pipe ? "Pipe_" : "File_";
                           // The name is a plain pointer in this case type, and two pointers
                           // cannot be added, hence the conversion to a string.
                           return kind + std::string(std::get<1>(info.param).name);
                         });

}  // namespace
}  // namespace text_files_test
