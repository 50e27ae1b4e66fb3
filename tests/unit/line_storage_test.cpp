// A line's storage: short lines are held in place, long ones in a block
// that grows; growing from one to the other and emptying it for the next
// line keep every byte that the line holds.
#include <cstring>
#include <string>

#include "support.h"

namespace text_files_test {
namespace {

using text_files::Line;

class Line_Storage : public testing::TestWithParam<std::size_t> {};

TEST_P(Line_Storage, Growing_Keeps_The_Bytes_With_The_Terminator_Behind_Them) {
  const std::string bytes = Pattern(GetParam());
  Line line;
  Fill_Line(line, bytes);
  EXPECT_TRUE(Same_Bytes(bytes, line.View()));
  EXPECT_TRUE(Same_Bytes(bytes + '\n', line.Terminated()));
}

TEST_P(Line_Storage, Emptying_Readies_The_Line_For_The_Next) {
  Line line;
  Fill_Line(line, Pattern(GetParam()));
  line.Empty_For_Next_Line();
  EXPECT_TRUE(Same_Bytes("\n", line.Terminated()));
  const std::string next = Pattern(7);
  line.Ensure_Capacity(next.size());
  std::memcpy(line.End(), next.data(), next.size());
  line.Append_Written(next.size());
  EXPECT_TRUE(Same_Bytes(next + '\n', line.Terminated()));
}

// 500 bytes is the most a line holds in place.
// Storage of more than a MiB is given back when the line is emptied.
INSTANTIATE_TEST_SUITE_P(Lengths, Line_Storage,
                         testing::Values(0, 1, 499, 500, 501, 1000, 70000, 3 << 20),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return "Bytes_" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace text_files_test
