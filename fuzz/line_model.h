// The line rules, written down once more and as plainly as possible, to
// check the reader against: a line ends at LF; on a regular file one FF right
// after a terminator is skipped; an unterminated last line is a line; and
// nothing follows the last line.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace fuzz {

struct Model_Line {
  std::string_view text;  // without its terminator
  std::size_t start;      // offset of its first byte in the input
};

std::vector<Model_Line> Lines_Of(std::string_view input, bool regular_file);

// What the end-of-input test returns at offset: true when no more than a
// terminator (and on a regular file the page mark after it) is left.
bool At_End(std::string_view input, std::size_t offset, bool regular_file);

// The bounded read, one call of it: up to room bytes of the current line
// from offset, which moves past them, and past the terminator (and a page
// mark after it) when the line ended within room. Nothing when the input
// has no further byte.
struct Bounded_Read {
  std::string_view stored;
  bool end_of_input = false;
};
Bounded_Read Read_Bounded(std::string_view input, std::size_t& offset, std::size_t room,
                          bool regular_file);

}  // namespace fuzz
