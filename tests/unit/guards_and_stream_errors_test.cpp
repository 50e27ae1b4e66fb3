// Operations refused for the state of their handle, and reads on a stream
// that reports an error.
#include "failures/kinds.h"
#include "support.h"
#include "text_lines.h"

namespace text_files_test {
namespace {

using namespace failures::io_failures;
using failures::Constraint_Error;
using text_files::File_Mode;
using text_files::Text_File;

// One readable and one writable record on logged streams.
class Handles : public testing::Test {
 protected:
  // The streams write to logs that are members of the fixture. GoogleTest calls TearDown before
  // those members are destroyed, so whatever is closed there still finds its log.
  void SetUp() override {
    input = Record_Around(Recording_Stream(input_log, "r"), File_Mode::In_File);
    output = Record_Around(Recording_Stream(output_log, "w"), File_Mode::Out_File);
  }
  void TearDown() override { Close_Leftovers(); }

  Stream_Log input_log;
  Stream_Log output_log;
  Text_File input = nullptr;
  Text_File output = nullptr;
};

// The action receives copies of the two handles, so a case that hands one to Open or Close by
// reference cannot change the fixture's own.
struct Guard_Case {
  const char* name;
  std::function<void(Text_File input, Text_File output)> action;
  const failures::Exception_Data* kind;
};

void PrintTo(const Guard_Case& guard_case, std::ostream* out) {
  *out << guard_case.name;
}

// The kind depends on what is wrong with the handle: a null one gives Status_Error, one open in
// the other direction gives Mode_Error, and a line count of 0 on a proper output file gives
// Constraint_Error. Opening into a handle that is already in use is again a Status_Error.
const Guard_Case Guard_Cases[] = {
    {"Whole_Line_Read_Of_No_File", [](Text_File, Text_File) { Whole_Line(nullptr); },
     &Status_Error},
    {"Bounded_Read_Of_No_File",
     [](Text_File, Text_File) {
       char item[4];
       text_files::Get_Line(nullptr, std::span<char>(item));
     },
     &Status_Error},
    {"End_Of_File_Of_No_File", [](Text_File, Text_File) { text_files::End_Of_File(nullptr); },
     &Status_Error},
    {"Put_Line_To_No_File", [](Text_File, Text_File) { test_support::Put_Text_Line(nullptr, "x"); },
     &Status_Error},
    {"New_Line_To_No_File", [](Text_File, Text_File) { text_files::New_Line(nullptr); },
     &Status_Error},
    {"Close_Of_No_File",
     [](Text_File, Text_File) {
       // Close sets the handle it is given to null, so it needs a variable to refer to; a plain
       // nullptr would not do as its argument.
       Text_File none = nullptr;
       text_files::Close(none);
     },
     &Status_Error},
    {"Whole_Line_Read_Of_An_Output_File", [](Text_File, Text_File output) { Whole_Line(output); },
     &Mode_Error},
    {"Bounded_Read_Of_An_Output_File",
     [](Text_File, Text_File output) {
       char item[4];
       text_files::Get_Line(output, std::span<char>(item));
     },
     &Mode_Error},
    {"End_Of_File_Of_An_Output_File",
     [](Text_File, Text_File output) { text_files::End_Of_File(output); }, &Mode_Error},
    {"Put_Line_To_An_Input_File",
     [](Text_File input, Text_File) { test_support::Put_Text_Line(input, "x"); }, &Mode_Error},
    {"New_Line_To_An_Input_File", [](Text_File input, Text_File) { text_files::New_Line(input); },
     &Mode_Error},
    {"New_Line_Of_No_Lines", [](Text_File, Text_File output) { text_files::New_Line(output, 0); },
     &Constraint_Error},
    {"Open_Into_An_Open_Handle",
     [](Text_File input, Text_File) { text_files::Open(input, File_Mode::In_File, "input.txt"); },
     &Status_Error},
    {"Open_Of_A_Name_Over_260_Bytes",
     [](Text_File, Text_File) {
       Text_File file = nullptr;
       // 261 bytes is one more than the longest name accepted. The temporary string lives until
       // the call has ended, so the pointer stays valid throughout it.
       text_files::Open(file, File_Mode::In_File, std::string(261, 'n').c_str());
     },
     &Name_Error},
    {"Second_Open_Of_The_Same_File",
     [](Text_File, Text_File) {
       // The file has to exist, or the first open would already fail with Name_Error. The second
       // open is refused while the first handle still holds the file, and the exception leaves
       // that handle open for TearDown to deal with.
       Write_File("input.txt", "");
       Text_File first = nullptr;
       Text_File second = nullptr;
       text_files::Open(first, File_Mode::In_File, "input.txt");
       text_files::Open(second, File_Mode::In_File, "input.txt");
     },
     &Use_Error},
};

class Guard : public Handles, public testing::WithParamInterface<Guard_Case> {};

TEST_P(Guard, Refuses_The_Operation_Without_Touching_The_Streams) {
  const Scratch_Directory directory{As_Current_Directory};
  EXPECT_THAT(Failure_Of([&] { GetParam().action(input, output); }), Failed_With(*GetParam().kind));
  // A refusal that came after part of the work, such as New_Line writing before it checks its
  // count, would show up here as a logged write.
  EXPECT_TRUE(output_log.writes.empty());
  EXPECT_TRUE(input_log.writes.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Guard, testing::ValuesIn(Guard_Cases),
                         testing::PrintToStringParamName());

// A stream failure ends the read with Device_Error naming the place of the
// check, never with End_Error: what was read of the line is dropped.
struct Stream_Error_Case {
  // The stream delivers failure_after bytes of readable and then reports an error, and lines_first
  // are the lines completed by then.
  const char* name;
  std::string readable;
  std::size_t failure_after;
  std::vector<std::string> lines_first;
};

void PrintTo(const Stream_Error_Case& error_case, std::ostream* out) {
  *out << error_case.name;
}

// For "a\nbcd" failing after 4 bytes the stream gives "a\n" and "bc": "a" is returned, and "bc" is
// dropped with the failure. In the long case 1200 bytes arrive first, more than the 500 a line
// holds in place, so the error meets storage that has already grown.
const Stream_Error_Case Stream_Error_Cases[] = {
    {"At_Once", "", 0, {}},
    {"Inside_The_First_Chunk", "abc", 2, {}},
    {"Inside_A_Long_Line", Pattern(3000), 1200, {}},
    {"After_Complete_Lines", "a\nb\n", 4, {"a", "b"}},
    {"After_An_Unterminated_Line_Began", "a\nbcd", 4, {"a"}},
};

class Stream_Error : public Handles, public testing::WithParamInterface<Stream_Error_Case> {};

TEST_P(Stream_Error, Ends_The_Read_With_Device_Error) {
  input_log.readable = GetParam().readable;
  input_log.read_failure_after = GetParam().failure_after;
  const Lines_Read read = Read_Every_Line(input);
  EXPECT_TRUE(Same_Entries(GetParam().lines_first, read.lines));
  EXPECT_THAT(read.end, Failed_With(Device_Error, Source_Position));
}

INSTANTIATE_TEST_SUITE_P(Cases, Stream_Error, testing::ValuesIn(Stream_Error_Cases),
                         testing::PrintToStringParamName());

TEST_F(Handles, Each_Place_That_Finds_A_Stream_Error_Names_Itself) {
  // Nothing is delivered before the error and the setting stays in force, so each of the three
  // calls below meets a failure of its own on the same stream.
  input_log.read_failure_after = 0;
  const std::optional<Failure> chunk = Failure_Of([&] { Whole_Line(input); });
  // Room for one byte sends the bounded read to its single-byte step instead of the chunk step
  // that the whole-line read uses.
  char one_byte[1];
  const std::optional<Failure> single_byte =
      Failure_Of([&] { text_files::Get_Line(input, std::span<char>(one_byte)); });
  const std::optional<Failure> look_ahead = Failure_Of([&] { text_files::End_Of_File(input); });
  for (const std::optional<Failure>& failure : {chunk, single_byte, look_ahead}) {
    EXPECT_THAT(failure, Failed_With(Device_Error, Source_Position));
  }
  // The stand-by value keeps the comparison from reading an empty optional. If neither call had
  // failed, both messages would be "" and the check would fail as well.
  const Failure none{nullptr, ""};
  EXPECT_NE(chunk.value_or(none).message, single_byte.value_or(none).message);
}

// A caller may handle a stream error and read on. Each place that finds one
// clears the stream's indicators, as a failed write does, so that once the
// stream delivers again the next read finds what the stream holds: here the
// end of the input, End_Error, not the error already reported.
struct Handled_Error_Case {
  const char* name;
  // Called twice on one stream, first while it reports an error and then when it is merely at its
  // end.
  std::function<void(Text_File input)> read;  // fails, then meets the end
};

void PrintTo(const Handled_Error_Case& handled_case, std::ostream* out) {
  *out << handled_case.name;
}

const Handled_Error_Case Handled_Error_Cases[] = {
    {"Chunk_Step", [](Text_File input) { Whole_Line(input); }},
    {"Single_Byte_Read",
     [](Text_File input) {
       char one_byte[1];
       text_files::Get_Line(input, std::span<char>(one_byte));
     }},
    {"Look_Ahead",
     [](Text_File input) {
       // In the first call this line throws and the read below is not reached. In the second it
       // returns normally, and the read then gives the End_Error that the test expects.
       text_files::End_Of_File(input);
       Whole_Line(input);
     }},
};

class Handled_Error : public Handles, public testing::WithParamInterface<Handled_Error_Case> {};

TEST_P(Handled_Error, Leaves_The_Stream_Without_Indicators_And_The_End_Is_Found_Next) {
  // The log's readable text is left empty, so once the error is lifted below, the stream has
  // nothing but its end to give.
  input_log.read_failure_after = 0;
  EXPECT_THAT(Failure_Of([&] { GetParam().read(input); }),
              Failed_With(Device_Error, Source_Position));
  // An error indicator left set could make the next read report Device_Error again, although the
  // stream has recovered by then.
  EXPECT_EQ(std::ferror(input->stream), 0);
  EXPECT_EQ(std::feof(input->stream), 0);
  input_log.read_failure_after = std::string::npos;
  EXPECT_THAT(Failure_Of([&] { GetParam().read(input); }), Failed_With(End_Error));
}

INSTANTIATE_TEST_SUITE_P(Cases, Handled_Error, testing::ValuesIn(Handled_Error_Cases),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace text_files_test
