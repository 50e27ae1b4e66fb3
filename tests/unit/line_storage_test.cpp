// A line's storage: short lines are held in place, long ones on the heap;
// growing from one to the other and moving either kind keep every byte.
#include <cstring>
#include <utility>

#include "support.h"

namespace text_files_test {
namespace {

using text_files::Line;

class Line_Storage : public testing::TestWithParam<std::size_t> {};

TEST_P(Line_Storage, Growing_Keeps_The_Bytes_With_The_Terminator_Behind_Them) {
  const std::string bytes = Pattern(GetParam());
  const Line line = Line_Of(bytes);
  EXPECT_EQ(line.View(), bytes);
  EXPECT_EQ(line.Terminated(), bytes + '\n');
}

TEST_P(Line_Storage, Moving_Keeps_The_Bytes_And_Empties_The_Source) {
  const std::string bytes = Pattern(GetParam());
  Line source = Line_Of(bytes);
  Line moved(std::move(source));
  EXPECT_EQ(moved.Terminated(), bytes + '\n');
  // A moved-from line is defined to be empty.
  // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  EXPECT_EQ(source.Terminated(), "\n");

  // Onto a line that holds bytes of its own, in place and on the heap.
  for (std::size_t held : {std::size_t{3}, std::size_t{2000}}) {
    Line target = Line_Of(Pattern(held));
    target = std::move(moved);
    EXPECT_EQ(target.Terminated(), bytes + '\n');
    moved = std::move(target);
  }
  EXPECT_EQ(moved.View(), bytes);
}

TEST_P(Line_Storage, Clearing_Empties_The_Line_For_The_Next) {
  Line line = Line_Of(Pattern(GetParam()));
  line.Clear();
  EXPECT_EQ(line.Terminated(), "\n");
  const std::string next = Pattern(7);
  line.Reserve(next.size());
  std::memcpy(line.End(), next.data(), next.size());
  line.Grow_By(next.size());
  EXPECT_EQ(line.Terminated(), next + '\n');
}

// 500 bytes is the most a line holds in place.
// Storage of more than a MiB is given back when the line is cleared.
INSTANTIATE_TEST_SUITE_P(Lengths, Line_Storage,
                         testing::Values(0, 1, 499, 500, 501, 1000, 70000, 3 << 20));

}  // namespace
}  // namespace text_files_test
