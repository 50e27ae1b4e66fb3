// Line writing as the stream sees it: each write request, its bytes, and
// what a request that fails leaves behind.
#include <cerrno>
#include <cstring>

#include "failures/kinds.h"
#include "support.h"
#include "text_lines.h"

namespace text_files_test {
namespace {

using failures::io_failures::Device_Error;
using test_support::Put_Text_Line;
using text_files::File_Mode;
using text_files::Put_Line;
using text_files::Text_File;

// A recording output stream in a record of its own, closed at the end.
class Recorded_Output : public testing::Test {
 protected:
  void SetUp() override { file = Record_Around(Recording_Stream(log, "w"), File_Mode::Out_File); }
  void TearDown() override {
    // The close may itself write. An index of npos never equals the number of writes logged, so no
    // request made while closing can fail.
    log.failing_write = std::string::npos;
    if (file != nullptr) text_files::Close(file);
  }

  // The stream keeps a pointer to log, so log must outlive it; TearDown closes the record while
  // both members still exist.
  Stream_Log log;
  Text_File file = nullptr;
};

// The expected sizes stand in the order of the requests and count the terminator.
struct Split_Case {
  std::size_t length;
  std::vector<std::size_t> requests;
};

void PrintTo(const Split_Case& split, std::ostream* out) {
  *out << "line of " << split.length;
}

class Put_Line_Requests : public Recorded_Output, public testing::WithParamInterface<Split_Case> {};

// The last request carries at most 512 bytes of the line plus the terminator, and whatever comes
// before goes out first in one request. A line of 600 gives 600 - 512 = 88, then 513; a line of
// 512 needs only one request of 513.
TEST_P(Put_Line_Requests, Joins_Up_To_512_Bytes_With_The_Terminator) {
  const std::string line = Pattern(GetParam().length);
  // Grown across two rooms, as a whole-line read grows a long line.
  text_files::Line read;
  Fill_Line(read, line);
  Put_Line(file, read);
  std::vector<std::size_t> sizes;
  std::string written;
  for (const std::string& request : log.writes) {
    sizes.push_back(request.size());
    written += request;
  }
  EXPECT_EQ(sizes, GetParam().requests);
  // Sizes alone would not show bytes lost, swapped or repeated at the split.
  EXPECT_TRUE(Same_Bytes(line + '\n', written));
  EXPECT_EQ(file->line_number, 2);
  EXPECT_EQ(file->column_number, 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Put_Line_Requests,
                         testing::Values(Split_Case{0, {1}}, Split_Case{1, {2}},
                                         Split_Case{511, {512}}, Split_Case{512, {513}},
                                         Split_Case{513, {1, 513}}, Split_Case{600, {88, 513}},
                                         Split_Case{1025, {513, 513}},
                                         Split_Case{100000, {99488, 513}}),
                         [](const testing::TestParamInfo<Split_Case>& info) {
                           // Test names must be unique, so no length may appear twice in the list.
                           return "Line_Of_" + std::to_string(info.param.length);
                         });

TEST_F(Recorded_Output, Passes_Every_Byte_Unchanged) {
  // The length is given because the text starts with a NUL, which would otherwise end it at once.
  std::string line("\0\f\r\x1a", 4);
  // The counter is an int, since a char could not pass 255 to end the loop. With the four bytes
  // above, the line has 132 bytes and fits one request.
  for (int byte = 128; byte <= 255; ++byte) line += static_cast<char>(byte);
  Put_Text_Line(file, line);
  ASSERT_EQ(log.writes.size(), 1u);
  EXPECT_TRUE(Same_Bytes(line + '\n', log.writes[0]));
}

TEST_F(Recorded_Output, Lines_Follow_Each_Other_Without_Anything_Between) {
  Put_Text_Line(file, "first");
  Put_Text_Line(file, "");
  Put_Text_Line(file, Pattern(700));
  std::string written;
  for (const std::string& request : log.writes) written += request;
  EXPECT_TRUE(Same_Bytes("first\n\n" + Pattern(700) + '\n', written));
  EXPECT_EQ(file->line_number, 4);
}

struct Failing_Write_Case {
  const char* name;
  std::size_t length;
  // Counted from zero over the requests in the log.
  std::size_t failing_request;
  text_files::Count line_number_after;  // advanced only once the last request was made
};

// The suite's name generator prints through this, so each name must be valid within a test name.
void PrintTo(const Failing_Write_Case& failing_case, std::ostream* out) {
  *out << failing_case.name;
}

class Failing_Write : public Recorded_Output,
                      public testing::WithParamInterface<Failing_Write_Case> {};

TEST_P(Failing_Write, Gives_Device_Error_With_The_System_Text_And_Clears_The_Indicators) {
  log.failing_write = GetParam().failing_request;
  log.write_error = ENOSPC;
  const std::optional<Failure> failure =
      Failure_Of([&] { Put_Text_Line(file, Pattern(GetParam().length)); });
  EXPECT_EQ(failure, (Failure{&Device_Error, std::strerror(ENOSPC)}));
  EXPECT_EQ(std::ferror(file->stream), 0);
  EXPECT_EQ(std::feof(file->stream), 0);
  EXPECT_EQ(file->line_number, GetParam().line_number_after);
  EXPECT_EQ(file->column_number, 1);
  // The log records a failing request too, hence the one added: when the second of two fails, two
  // entries remain.
  EXPECT_EQ(log.writes.size(), GetParam().failing_request + 1) << "no request after the failed one";
  // The handle stays open and usable.
  log.failing_write = std::string::npos;
  Put_Text_Line(file, "after");
  EXPECT_TRUE(Same_Bytes("after\n", log.writes.back()));
}

// The line of 600 goes out as 88 and 513 bytes, so failing request 0 leaves the line number at 1,
// while failing request 1 finds it already at 2.
INSTANTIATE_TEST_SUITE_P(Cases, Failing_Write,
                         testing::Values(Failing_Write_Case{"Only_Request", 10, 0, 2},
                                         Failing_Write_Case{"First_Of_Two", 600, 0, 1},
                                         Failing_Write_Case{"Second_Of_Two", 600, 1, 2}),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace text_files_test
