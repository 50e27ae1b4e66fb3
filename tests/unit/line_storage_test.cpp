// A line's storage: short lines are held in place, long ones on the heap;
// growing from one to the other and moving either kind keep every byte.
#include <cstring>
#include <utility>

#include "support.h"

namespace text_files_test {
namespace {

using text_files::Line;

Line Line_Of(const std::string& bytes) {
  Line line;
  // In two steps, as a whole-line read grows a line across its rooms.
  const std::size_t first = bytes.size() / 2;
  line.Reserve(first);
  std::memcpy(line.End(), bytes.data(), first);
  line.Grow_By(first);
  line.Reserve(bytes.size());
  std::memcpy(line.End(), bytes.data() + first, bytes.size() - first);
  line.Grow_By(bytes.size() - first);
  return line;
}

class Line_Storage : public testing::TestWithParam<std::size_t> {};

TEST_P(Line_Storage, Growing_Keeps_The_Bytes) {
  const std::string bytes = Pattern(GetParam());
  EXPECT_EQ(Line_Of(bytes).View(), bytes);
}

TEST_P(Line_Storage, Moving_Keeps_The_Bytes_And_Empties_The_Source) {
  const std::string bytes = Pattern(GetParam());
  Line source = Line_Of(bytes);
  Line moved(std::move(source));
  EXPECT_EQ(moved.View(), bytes);
  // A moved-from line is defined to be empty.
  // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  EXPECT_TRUE(source.View().empty());

  // Onto a line that holds bytes of its own, in place and on the heap.
  for (std::size_t held : {std::size_t{3}, std::size_t{2000}}) {
    Line target = Line_Of(Pattern(held));
    target = std::move(moved);
    EXPECT_EQ(target.View(), bytes);
    moved = std::move(target);
  }
  EXPECT_EQ(moved.View(), bytes);
}

// 500 bytes is the most a line holds in place.
INSTANTIATE_TEST_SUITE_P(Lengths, Line_Storage, testing::Values(0, 1, 499, 500, 501, 1000, 70000));

}  // namespace
}  // namespace text_files_test
